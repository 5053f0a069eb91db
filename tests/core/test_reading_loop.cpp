// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/ReadingLoop.h"
#include "reading/ReadingSession.h"

#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "FakeMediaPlayer.h"
#include "TempFolder.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "reading/IMediaPlayer.h"
#include "reading/PracticeInterfaces.h"
#include "settings/Settings.h"

using namespace lectoria;
using lectoria::test::TempFolder;

namespace {

/// Virtual time: the poll timer, the interval wait, a player whose clips last a fixed time and
/// user commands scheduled at given moments.
class VirtualTime : public reading::IReadingClock, public test::FakeMediaPlayer
{
public:
    VirtualTime() { autoStart = true; }

    // Clock.
    void StartPolling() override
    {
        // The first tick comes 100 ms after polling starts, which is why a skipped sentence's
        // successor in one test opens at 1100 rather than 1000.
        m_polling = true;
        m_nextTick = now + 100;
    }
    void StopPolling() override { m_polling = false; }
    void StartWait(Wait wait, int ms) override
    {
        // Every wait length is logged in order for the tests. Only one due time is kept per Wait
        // kind, so restarting a kind replaces its earlier due time.
        waits.push_back(ms);
        m_waitsDue[wait] = now + ms;
    }
    // A cancelled wait is dropped and never reaches OnWaitEnded.
    void CancelWait(Wait wait) override { m_waitsDue.erase(wait); }

    // Player.
    void Open(const std::string& path) override
    {
        FakeMediaPlayer::Open(path);
        // openTimes and positions get one entry per Open, in step, so the same index refers to the
        // same reading; loop must already be set.
        openTimes.push_back(now);
        positions.push_back(loop->nowPlayNum());
        // Each clip plays for clipMs from its opening, whatever the file holds.
        m_playingUntil = now + clipMs;
    }
    // A clip counts as playing only while the base's playing flag is set and its time has not run
    // out.
    int PlayState() const override { return playing && now < m_playingUntil ? kPlaying : kStopped; }

    /// Runs user commands, poll ticks and waits until virtual time `end`.
    void RunUntil(long end)
    {
        // Jumps straight to the earliest of end, the next tick, the first command and any due
        // wait, so nothing happens between events.
        while (now < end) {
            long next = end;
            if (m_polling) {
                next = std::min(next, m_nextTick);
            }
            if (!m_commands.empty()) {
                next = std::min(next, m_commands.begin()->first);
            }
            for (const auto& [wait, due] : m_waitsDue) {
                next = std::min(next, due);
            }
            now = next;
            // At one moment: the user's commands, then the poll, then a wait that ends.
            if (!m_commands.empty() && m_commands.begin()->first <= now) {
                const auto command = m_commands.begin()->second;
                m_commands.erase(m_commands.begin());
                command();
                continue;
            }
            if (m_polling && m_nextTick <= now) {
                m_nextTick = now + 100;
                loop->OnPollTick();
                continue;
            }
            for (const auto& [wait, due] : m_waitsDue) {
                if (due <= now) {
                    const Wait ended = wait;
                    // The entry is erased before the callback because the loop may start the same
                    // kind of wait again inside it. The break avoids using the iterator that the
                    // erase invalidated.
                    m_waitsDue.erase(wait);
                    loop->OnWaitEnded(ended);
                    break;
                }
            }
        }
    }
    // A multimap keeps commands for the same moment in the order they were added.
    void At(long time, std::function<void()> command) { m_commands.emplace(time, std::move(command)); }

    // Must be set before RunUntil or any Open, which both call into it.
    reading::ReadingLoop* loop = nullptr;
    long now = 0;
    long clipMs = 1000;
    std::vector<long> openTimes;
    /// The playlist position of each opened reading.
    std::vector<int> positions;
    std::vector<int> waits;

private:
    bool m_polling = false;
    long m_nextTick = 0;
    long m_playingUntil = 0;
    std::multimap<long, std::function<void()>> m_commands;
    std::map<Wait, long> m_waitsDue;
};

/// The window's side: list items backed by real files, and a record of what was shown.
class ListView : public reading::IReadingView
{
public:
    // at() throws for an index outside items instead of reading past them.
    std::string ItemText(int listIndex) const override { return items.at(static_cast<std::size_t>(listIndex)); }
    // Each item's audio is the item text plus .sau inside folder, matching the files the fixtures
    // write.
    std::string AudioPath(int listIndex) const override { return (folder / (ItemText(listIndex) + ".sau")).string(); }
    // Every ShowPanes call is logged, so tests can count how often each position was shown.
    void ShowPanes(int position) override { shown.push_back(position); }
    void ClearPanes() override { ++clears; }
    void UpdateStatusLine(const std::string& problem) override { lastProblem = problem; }

    std::filesystem::path folder;
    std::vector<std::string> items;
    std::vector<int> shown;
    int clears = 0;
    std::string lastProblem;
};

/// A loop of its own over the fixture's sentences, with its own temporary audio folder and
/// clock, for tests that run case after case from the start.
struct FreshLoop
{
    // The loop is declared last so every member it is built from exists first. Repeat and interval
    // are set afterwards, and the caller must still run CreateTempDir.
    FreshLoop(const std::filesystem::path& tempDir, reading::IReadingView& view, int repeat, int interval)
        : audio(tempDir.string() + "/"), loop(settings, session, time, audio, time, view)
    {
        settings.nRepeatPlayNum = repeat;
        settings.nDuration = interval;
        time.loop = &loop;
    }

    library::SentenceAudioDecoder audio;
    VirtualTime time;
    settings::Settings settings;
    reading::ReadingSession session;
    reading::ReadingLoop loop;
};

class ReadingLoopTest : public testing::Test
{
protected:
    // m_loop is declared last, so the settings, session, clock, decoder and view it is given
    // already exist.
    ReadingLoopTest()
        : m_audio((m_folder.path() / "TemporaryQenReading").string() + "/"),
          m_loop(m_settings, m_session, m_time, m_audio, m_time, m_view)
    {
        m_audio.CreateTempDir();
        // Lets the virtual clock and player deliver ticks, wait ends and positions to the loop.
        m_time.loop = &m_loop;
        m_view.folder = m_folder.path();
        for (const char* item : {"01 One two three.", "02 Four five six.", "03 Seven."}) {
            m_view.items.push_back(item);
            // Each sentence file holds its own title XORed with the key, so the decoded temp file
            // shows which sentence was played.
            m_folder.Write(std::string(item) + ".sau", Scrambled(item));
        }
    }

    /// Sentence files hold their own title, so a decoded file shows which sentence it is.
    static std::string Scrambled(const std::string& text)
    {
        std::string bytes = text;
        for (char& c : bytes) {
            // XOR with the same key undoes itself, so the decoder recovers the title.
            c = static_cast<char>(c ^ library::kAudioKey);
        }
        return bytes;
    }

    TempFolder m_folder;
    settings::Settings m_settings;
    reading::ReadingSession m_session;
    VirtualTime m_time;
    ListView m_view;
    library::SentenceAudioDecoder m_audio;
    reading::ReadingLoop m_loop;
};

// Each 1 s clip is followed by a 2 s wait, so openings are 3 s apart: three of position 1, three
// of 2, then position 1 again at 18 s. The panes are shown once per sentence, not once per
// reading: 1 from UpdatePlaylist, then 1, 2, 1.
TEST_F(ReadingLoopTest, RepeatsEachSentenceWithTheIntervalAfterEveryReadingAndWraps)
{
    m_settings.nRepeatPlayNum = 3;
    m_settings.nDuration = 2;
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    m_time.RunUntil(18500);
    // Clips of 1 s, each followed by 2 s: three readings of 1, three of 2, then 1 again.
    EXPECT_EQ(m_time.openTimes, (std::vector<long>{0, 3000, 6000, 9000, 12000, 15000, 18000}));
    EXPECT_EQ(m_view.shown, (std::vector<int>{1, 1, 2, 1}));
    EXPECT_TRUE(m_loop.isReading());
    EXPECT_EQ(m_loop.nowPlayNum(), 1);
}

TEST_F(ReadingLoopTest, StartWhileReadingOrWithNothingSelectedDoesNothing)
{
    // With an empty playlist Start does nothing.
    m_loop.StartReading();
    EXPECT_FALSE(m_loop.isReading());
    EXPECT_TRUE(m_time.opened.empty());

    m_loop.UpdatePlaylist({0});
    m_loop.StartReading();
    m_time.RunUntil(500);
    // A second Start while reading must not open the sentence again.
    m_loop.StartReading();
    EXPECT_EQ(m_time.opened.size(), 1u);
}

TEST_F(ReadingLoopTest, PreviousAndNextWrapAndWorkWhileIdle)
{
    m_loop.UpdatePlaylist({0, 1, 2});
    EXPECT_EQ(m_loop.nowPlayNum(), 1);
    // Positions count from 1, and moving back from position 1 wraps to the last, 3.
    m_loop.PreviousSentence();
    EXPECT_EQ(m_loop.nowPlayNum(), 3);
    m_loop.NextSentence();
    EXPECT_EQ(m_loop.nowPlayNum(), 1);
    EXPECT_TRUE(m_time.opened.empty()) << "idle moves only change the shown sentence";
    EXPECT_EQ(m_view.shown, (std::vector<int>{1, 3, 1}));

    // Once reading, Next opens the new sentence at once, so two files have been opened.
    m_loop.StartReading();
    m_loop.NextSentence();
    EXPECT_EQ(m_loop.nowPlayNum(), 2);
    EXPECT_EQ(m_time.opened.size(), 2u);
}

TEST_F(ReadingLoopTest, StopResetsPositionAndRoundPauseKeepsThem)
{
    m_settings.nRepeatPlayNum = 2;
    m_loop.UpdatePlaylist({0, 1, 2});
    m_loop.StartReading();
    m_loop.NextSentence();
    // Next at time 0 opens sentence 2, whose first 1 s reading ends at 1000.
    m_time.RunUntil(1500); // the first reading of sentence 2 is over: round 2 has begun
    ASSERT_EQ(m_loop.repeatRound(), 2);

    m_loop.PauseReading();
    EXPECT_FALSE(m_loop.isReading());
    EXPECT_EQ(m_loop.nowPlayNum(), 2);
    EXPECT_EQ(m_loop.repeatRound(), 2);
    // Pause starts a 1000 ms wait and keeps the position and round.
    EXPECT_EQ(m_time.waits.back(), 1000);
    const std::size_t opens = m_time.opened.size();
    m_loop.StartReading();
    EXPECT_EQ(m_time.opened.size(), opens + 1) << "the paused sentence starts again";

    m_loop.StopReading();
    EXPECT_FALSE(m_loop.isReading());
    EXPECT_EQ(m_loop.nowPlayNum(), 1);
    EXPECT_EQ(m_loop.repeatRound(), 1);
    // Stop starts a 500 ms wait, goes back to position 1, round 1, and shows it without playing.
    EXPECT_EQ(m_time.waits.back(), 500);
    EXPECT_EQ(m_view.shown.back(), 1);
    EXPECT_EQ(m_time.opened.size(), opens + 1) << "stop shows sentence 1 but plays nothing";
}

TEST_F(ReadingLoopTest, FitWaitsByTheLengthOfTheShownText)
{
    m_settings.nDuration = settings::kFitInterval;
    m_view.items = {"01 abcdefghijklmnopqrstuvwxyz", "02 ab3cd4efgh", "03 abcd."};
    for (const std::string& item : m_view.items) {
        // Only the computed waits are checked here, so the files need only exist.
        m_folder.Write(item + ".sau", "audio");
    }
    m_loop.UpdatePlaylist({0, 1, 2});
    m_loop.StartReading();
    m_time.RunUntil(10000);
    // 26 letters and the trailing blank: 27 / 13 = 2 s; 10 characters with 2 digits and the
    // blank: (11 + 16) / 13 = 2 s; 5 characters: at least 1 s.
    ASSERT_GE(m_time.waits.size(), 3u);
    EXPECT_EQ(std::vector<int>(m_time.waits.begin(), m_time.waits.begin() + 3), (std::vector<int>{2000, 2000, 1000}));
}

TEST_F(ReadingLoopTest, DeselectingAllStopsAfterTheCurrentReadingAndClearsThePanes)
{
    m_settings.nDuration = 1;
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    // At 500 ms, during the first reading, the whole selection is dropped.
    m_time.At(500, [this] { m_loop.UpdatePlaylist({}); });
    m_time.RunUntil(5000);
    EXPECT_FALSE(m_loop.isReading());
    // The loop stops after the current reading: nothing else is opened, and the panes are cleared.
    EXPECT_EQ(m_time.opened.size(), 1u);
    EXPECT_GE(m_view.clears, 1);
}

TEST_F(ReadingLoopTest, ANextDuringTheIntervalWaitIsNotFollowedByAnotherStep)
{
    m_settings.nDuration = 3;
    m_loop.UpdatePlaylist({0, 1, 2});
    m_loop.StartReading();
    // With a 3 s interval, sentence 1's wait runs from 1000 to 4000. Next at 2000 opens sentence 2
    // at once, whose reading ends at 3000 and waits to 6000, when sentence 3 opens. The wait
    // interrupted at 2000 must not add a step at 4000.
    m_time.At(2000, [this] { m_loop.NextSentence(); }); // during the wait after sentence 1
    m_time.RunUntil(6500);
    // Sentence 2 follows the command and sentence 3 follows sentence 2; the wait that the command
    // interrupted adds no step of its own.
    EXPECT_EQ(m_time.openTimes, (std::vector<long>{0, 2000, 6000}));
    EXPECT_EQ(m_loop.nowPlayNum(), 3);
}

TEST_F(ReadingLoopTest, AMissingSentenceIsShownReportedAndSkipped)
{
    m_settings.nRepeatPlayNum = 2;
    m_settings.nDuration = 1;
    // Only the audio of position 2 is removed; its item still shows in the list.
    std::filesystem::remove(m_folder.path() / "02 Four five six..sau");
    m_loop.UpdatePlaylist({0, 1, 2});
    m_loop.NextSentence();
    m_loop.StartReading();
    EXPECT_EQ(m_view.shown.back(), 2);
    // Starting on the missing sentence shows it and reports the problem without opening anything.
    EXPECT_FALSE(m_view.lastProblem.empty());
    m_time.RunUntil(1500);
    // Skipped after one interval, not repeated: sentence 3 plays at 1.1 s (first tick + 1 s).
    ASSERT_EQ(m_time.opened.size(), 1u);
    EXPECT_EQ(m_time.openTimes.front(), 1100);
    EXPECT_EQ(m_loop.nowPlayNum(), 3);
    // The problem is cleared once a later sentence plays.
    EXPECT_TRUE(m_view.lastProblem.empty());
}

TEST_F(ReadingLoopTest, APlaylistWithNothingPlayableStopsWithAMessage)
{
    std::filesystem::remove(m_folder.path() / "01 One two three..sau");
    std::filesystem::remove(m_folder.path() / "03 Seven..sau");
    // Both selected sentences have lost their audio, so a whole round passes with nothing to open.
    m_loop.UpdatePlaylist({0, 2});
    m_loop.NextSentence();
    const int startedAt = m_loop.nowPlayNum();
    m_loop.StartReading();
    m_time.RunUntil(10000);
    EXPECT_FALSE(m_loop.isReading());
    EXPECT_TRUE(m_time.opened.empty());
    // It stops where the silent round began, where the learner was.
    EXPECT_EQ(m_loop.nowPlayNum(), startedAt);
    EXPECT_EQ(m_view.shown.back(), startedAt);
    // It says why, too.
    EXPECT_EQ(m_view.lastProblem.rfind(reading::kNothingPlayable, 0), 0u) << m_view.lastProblem;
    // The message must carry at least two characters after the kNothingPlayable prefix.
    EXPECT_GT(m_view.lastProblem.size(), std::string(reading::kNothingPlayable).size() + 1) << m_view.lastProblem;
}

TEST_F(ReadingLoopTest, AStartDuringThePauseOrStopWaitKeepsTheFileItPlays)
{
    struct Case
    {
        const char* name;
        bool stop;
        long restartAt; ///< 0: no new start during the wait
    };
    // The command comes at 400 ms; pause waits 1 s, stop 0.5 s before deleting.
    for (const Case& test : {Case{"pause, start", false, 700}, Case{"stop, start", true, 600},
                             Case{"pause alone", false, 0}, Case{"stop alone", true, 0}}) {
        SCOPED_TRACE(test.name);
        // Each case gets its own temp folder, so a held file or leftover from one case cannot
        // affect another.
        const std::filesystem::path tempDir = m_folder.path() / test.name;
        FreshLoop fresh(tempDir, m_view, 3, 1);
        ASSERT_TRUE(fresh.audio.CreateTempDir());
        VirtualTime& time = fresh.time;
        reading::ReadingLoop& loop = fresh.loop;

        loop.UpdatePlaylist({0, 1, 2});
        loop.StartReading();
        // The command comes in the middle of the first reading.
        time.At(400, [&] { test.stop ? loop.StopReading() : loop.PauseReading(); });
        if (test.restartAt != 0) {
            time.At(test.restartAt, [&] { loop.StartReading(); });
        }
        // The pause wait ends at 1400 and the stop wait at 900. The probe runs 50 ms later, after
        // any deletion the wait triggered.
        const long waitEnd = 400 + (test.stop ? 500 : 1000);
        std::string held;
        std::string heldBytes;
        int tempFiles = -1;
        time.At(waitEnd + 50, [&] {
            held = time.held;
            heldBytes = held.empty() ? std::string() : test::ReadBytes(held);
            tempFiles = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tempDir)) {
                ++tempFiles;
            }
        });
        time.RunUntil(15000);

        // Without a restart, the player must hold no file and the temp folder must be empty once
        // the wait ends.
        if (test.restartAt == 0) {
            EXPECT_EQ(held, "") << "the player let go of its file before it was deleted";
            EXPECT_EQ(tempFiles, 0);
            continue;
        }
        // The new start's file outlives the wait, holding sentence 1, and all three readings of
        // sentence 1 are heard before sentence 2.
        ASSERT_FALSE(held.empty());
        // The restarted reading's file must still exist after the wait and decode to sentence 1's
        // title.
        EXPECT_EQ(heldBytes, "01 One two three.");
        // positions[0] is the reading before the command; the next four, after the restart, must
        // be three of sentence 1 then sentence 2.
        const std::vector<int> sinceRestart(time.positions.begin() + 1, time.positions.begin() + 5);
        EXPECT_EQ(sinceRestart, (std::vector<int>{1, 1, 1, 2}));
        EXPECT_EQ(time.lastError, "");
        EXPECT_EQ(loop.problem(), "");
    }
}

// Each case builds its own loop and clock but shares m_audio and m_view. Pausing mid-sentence and
// then stopping must put the next start back at round 1 of sentence 1.
TEST_F(ReadingLoopTest, AStartAfterPauseAndStopReadsTheFirstSentenceInFull)
{
    struct Case
    {
        const char* name;
        long pauseAt; ///< when the pause comes, in the middle of some reading
        int pausedPosition;
        int pausedRound;
    };
    // Repeat 3, clips of 1 s, interval 1 s: readings start at 0, 2 s, 4 s, 6 s ...
    for (const Case& test :
         {Case{"second reading of sentence 1", 2500, 1, 2}, Case{"first reading of sentence 2", 6500, 2, 1},
          Case{"third reading of sentence 2", 10500, 2, 3}}) {
        SCOPED_TRACE(test.name);
        VirtualTime time;
        settings::Settings settings;
        settings.nRepeatPlayNum = 3;
        settings.nDuration = 1;
        reading::ReadingSession session;
        reading::ReadingLoop loop(settings, session, time, m_audio, time, m_view);
        time.loop = &loop;
        loop.UpdatePlaylist({0, 1, 2});
        loop.StartReading();
        time.At(test.pauseAt, [&] {
            loop.PauseReading();
            EXPECT_EQ(loop.nowPlayNum(), test.pausedPosition);
            EXPECT_EQ(loop.repeatRound(), test.pausedRound);
        });
        // The stop comes 2 s after the pause, while the loop is still paused.
        time.At(test.pauseAt + 2000, [&] { loop.StopReading(); });
        time.At(test.pauseAt + 3000, [&] {
            EXPECT_EQ(loop.nowPlayNum(), 1);
            EXPECT_EQ(loop.repeatRound(), 1);
            // Positions before the restart are discarded so only the readings after it are
            // compared.
            time.positions.clear();
            loop.StartReading();
        });
        time.RunUntil(test.pauseAt + 3000 + 7000);
        ASSERT_GE(time.positions.size(), 4u);
        EXPECT_EQ(std::vector<int>(time.positions.begin(), time.positions.begin() + 4), (std::vector<int>{1, 1, 1, 2}));
    }
}

/// Writes a file per asked speed, as the real renderer does, and says every sentence lasts 2 s.
class FakeRenderer : public reading::ISpeechRenderer
{
public:
    reading::RenderedAudio Render(const std::string& mp3Path, double speed) override
    {
        // Every requested speed is logged in order, and every sentence is reported as lasting 2000
        // ms, failure or not.
        speeds.push_back(speed);
        reading::RenderedAudio rendered;
        rendered.durationMs = 2000;
        // A failing render has an error and no path.
        if (fail) {
            rendered.error = "无法改变语速";
            return rendered;
        }
        // Speed 1.0 returns the given file itself; other speeds get a speed-<to_string(speed)>.wav
        // file. std::to_string(0.7) gives "0.700000", so the tests' "speed-0.7" substring matches.
        rendered.path = speed == 1.0 ? mp3Path : folder + "/speed-" + std::to_string(speed) + ".wav";
        // Appending one byte makes sure the rendered file exists.
        std::ofstream(rendered.path, std::ios::app).put('x');
        return rendered;
    }
    // Only counts releases.
    void Release() override { ++releases; }

    std::string folder;
    std::vector<double> speeds;
    int releases = 0;
    bool fail = false;
};

/// A recorder whose learner speaks for `speakMs` of virtual time; the recording is a real file.
class FakeRecorder : public reading::IShadowRecorder
{
public:
    explicit FakeRecorder(VirtualTime& time) : m_time(time) {}

    bool IsAvailable(std::string* /*why*/) const override { return true; }
    bool Start(const std::string& audioPath, std::int64_t maxMs) override
    {
        // Every attempt is logged with its virtual time and limit, including failing ones.
        starts.push_back({m_time.now, maxMs});
        if (failStart) {
            m_error = "录音设备无法打开";
            return false;
        }
        m_error.clear();
        m_audioPath = audioPath;
        // The learner stops after speakMs or at the loop's limit, whichever is first: 1500 ms
        // unless maxMs is shorter.
        m_until = m_time.now + std::min<long>(speakMs, static_cast<long>(maxMs));
        m_recording = true;
        return true;
    }
    bool IsRecording() const override
    {
        // The end of a recording is noticed only when someone asks: the first call at or after
        // m_until ends it and either sets an error or writes audioPath.rec.mp3. That is why these
        // fields are mutable.
        if (m_recording && m_time.now >= m_until) {
            m_recording = false;
            if (failDuring) {
                m_error = "录音设备出错";
            } else {
                std::ofstream(m_audioPath + ".rec.mp3").put('x');
                m_kept = m_audioPath + ".rec.mp3";
            }
        }
        return m_recording;
    }
    void Stop() override
    {
        ++stops;
        m_recording = false;
    }
    std::string LastError() const override { return m_error; }
    // Returns the last kept file whatever path is asked about; it stays empty if nothing was kept.
    std::string LastRecordingOf(const std::string& /*audioPath*/) const override { return m_kept; }

    struct StartCall
    {
        long at;
        std::int64_t maxMs;
    };
    std::vector<StartCall> starts;
    long speakMs = 1500;
    bool failStart = false;
    bool failDuring = false;
    int stops = 0;

private:
    VirtualTime& m_time;
    mutable bool m_recording = false;
    mutable std::string m_error;
    mutable std::string m_kept;
    std::string m_audioPath;
    long m_until = 0;
};

TEST_F(ReadingLoopTest, EveryCommandInEveryStateReturnsAtOnceAndLeadsWhereTheLearnerExpects)
{
    using State = reading::ReadingLoop::State;
    enum class Key
    {
        F2Start,
        F3Pause,
        F4Stop,
        PageUp,
        PageDown,
        // Modelled as Stop followed by a two-sentence playlist.
        OpenLesson, ///< another lesson opened: reading stops and a new playlist comes
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<long, Key>> before; ///< commands that lead into the state
        long at;                                   ///< when the key is pressed
        State stateBefore;
        Key key;
        State stateAfter;
        // Collected from every opening at or after at, up to the end of the 2.2 s run.
        std::vector<int> opened; ///< positions of the readings that begin in the 2.2 s from `at`
        State stateLater;        ///< the state 2.2 s after `at`
        int positionLater;
    };
    // Each sentence is read twice, clips last 1 s, the interval is 1 s: the readings of sentence 1
    // begin at 0 and 2 s, its intervals run from 1 to 2 s and 3 to 4 s, sentence 2 begins at 4 s.
    const std::vector<std::pair<long, Key>> reading{{0, Key::F2Start}};
    const std::vector<std::pair<long, Key>> paused{{0, Key::F2Start}, {500, Key::F3Pause}};
    const std::vector<std::pair<long, Key>> stopped{{0, Key::F2Start}, {500, Key::F4Stop}};
    const std::vector<Case> cases{
        {"F2 while idle", {}, 100, State::Idle, Key::F2Start, State::Playing, {1, 1}, State::Playing, 1},
        {"F3 while idle", {}, 100, State::Idle, Key::F3Pause, State::Pausing, {}, State::Idle, 1},
        {"PageDown while idle", {}, 100, State::Idle, Key::PageDown, State::Idle, {}, State::Idle, 2},
        {"F3 while playing", reading, 500, State::Playing, Key::F3Pause, State::Pausing, {}, State::Idle, 1},
        {"F4 while playing", reading, 500, State::Playing, Key::F4Stop, State::Stopping, {}, State::Idle, 1},
        {"PageUp while playing", reading, 500, State::Playing, Key::PageUp, State::Playing, {3, 3}, State::Playing, 3},
        {"PageDown during a repeat", reading, 2500, State::Playing, Key::PageDown, State::Playing, {2, 3},
         State::Playing, 3},
        {"F2 during the interval", reading, 1500, State::Interval, Key::F2Start, State::Interval, {1}, State::Interval,
         1},
        {"F3 during the interval", reading, 1500, State::Interval, Key::F3Pause, State::Pausing, {}, State::Idle, 1},
        {"F4 during the interval", reading, 1500, State::Interval, Key::F4Stop, State::Stopping, {}, State::Idle, 1},
        {"PageDown during the interval", reading, 1500, State::Interval, Key::PageDown, State::Playing, {2, 2},
         State::Playing, 2},
        {"a lesson opened during the interval", reading, 1500, State::Interval, Key::OpenLesson, State::Stopping, {},
         State::Idle, 1},
        {"F2 during the pause", paused, 700, State::Pausing, Key::F2Start, State::Playing, {1, 1}, State::Playing, 1},
        {"F4 during the pause", paused, 700, State::Pausing, Key::F4Stop, State::Stopping, {}, State::Idle, 1},
        {"PageDown during the pause", paused, 700, State::Pausing, Key::PageDown, State::Pausing, {}, State::Idle, 2},
        {"a lesson opened while pausing", paused, 700, State::Pausing, Key::OpenLesson, State::Stopping, {},
         State::Idle, 1},
        {"F2 during the stop wait", stopped, 700, State::Stopping, Key::F2Start, State::Playing, {1, 1}, State::Playing,
         1},
        {"F3 during the stop wait", stopped, 700, State::Stopping, Key::F3Pause, State::Pausing, {}, State::Idle, 1},
        {"PageUp during the stop wait", stopped, 700, State::Stopping, Key::PageUp, State::Stopping, {}, State::Idle,
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FreshLoop fresh(m_folder.path() / test.name, m_view, 2, 1);
        ASSERT_TRUE(fresh.audio.CreateTempDir());
        VirtualTime& time = fresh.time;
        reading::ReadingLoop& loop = fresh.loop;
        loop.UpdatePlaylist({0, 1, 2});
        // Every branch returns a void expression, so the lambda's return type is void.
        const auto press = [&loop](Key key) {
            switch (key) {
            case Key::F2Start:
                return loop.StartReading();
            case Key::F3Pause:
                return loop.PauseReading();
            case Key::F4Stop:
                return loop.StopReading();
            case Key::PageUp:
                return loop.PreviousSentence();
            case Key::PageDown:
                return loop.NextSentence();
            case Key::OpenLesson:
                loop.StopReading();
                return loop.UpdatePlaylist({0, 1});
            }
        };
        for (const auto& [when, key] : test.before) {
            // key is copied by an init-capture because a structured binding cannot be captured
            // directly before C++20.
            time.At(when, [&press, key = key] { press(key); });
        }
        State before = State::Idle;
        State after = State::Idle;
        long returnedAt = -1;
        // Virtual time moves only between events, so returnedAt equals at unless the command ran
        // the clock itself.
        time.At(test.at, [&] {
            before = loop.state();
            press(test.key);
            returnedAt = time.now;
            after = loop.state();
        });
        time.RunUntil(test.at + 2200);

        EXPECT_EQ(before, test.stateBefore);
        EXPECT_EQ(returnedAt, test.at) << "the command waited before it returned";
        EXPECT_EQ(after, test.stateAfter);
        std::vector<int> opened;
        for (std::size_t i = 0; i < time.openTimes.size(); ++i) {
            // openTimes and positions grow together in Open, so index i names the same reading in
            // both.
            if (time.openTimes[i] >= test.at) {
                opened.push_back(time.positions[i]);
            }
        }
        EXPECT_EQ(opened, test.opened);
        EXPECT_EQ(loop.state(), test.stateLater);
        EXPECT_EQ(loop.nowPlayNum(), test.positionLater);
        // Shuts the loop down while the fresh clock, decoder and view it uses still exist.
        loop.Shutdown();
    }
}

class PracticeLoopTest : public ReadingLoopTest
{
protected:
    // m_recorder is built from m_time, a base member, so the clock exists first. The loop gets the
    // renderer and recorder before any test starts reading.
    PracticeLoopTest() : m_recorder(m_time)
    {
        m_renderer.folder = m_folder.path().string();
        m_loop.SetPractice(&m_renderer, &m_recorder);
        m_settings.nDuration = 1;
    }

    FakeRenderer m_renderer;
    FakeRecorder m_recorder;
};

TEST_F(PracticeLoopTest, EachRepetitionReadsAtItsScheduledSpeedAndTheNextSentenceStartsSlowAgain)
{
    m_settings.strSpeedSchedule = "0.7, 0.85, 1.0";
    m_settings.nRepeatPlayNum = 4;
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    std::vector<std::string> practice;
    for (long at : {500L, 2500L, 4500L, 6500L, 8500L}) {
        // Samples the practice line halfway through each 1 s reading.
        m_time.At(at, [&] { practice.push_back(m_loop.PracticeText()); });
    }
    m_time.RunUntil(10500);
    // Normal speed without shadowing plays the decoded sentence itself: nothing to render.
    EXPECT_EQ(m_renderer.speeds, (std::vector<double>{0.7, 0.85, 0.7, 0.85}));
    ASSERT_EQ(m_time.opened.size(), 6u);
    EXPECT_NE(m_time.opened[0].find("speed-0.7"), std::string::npos);
    EXPECT_NE(m_time.opened[1].find("speed-0.85"), std::string::npos);
    EXPECT_EQ(m_time.opened[2].find("speed-"), std::string::npos);
    // The normal-speed reading opens the decoded temp file, recognized by that fragment of its
    // name, not a rendered one.
    EXPECT_NE(m_time.opened[2].find("vantorelMp3temp"), std::string::npos);
    EXPECT_EQ(m_time.opened[3], m_time.opened[2]);
    EXPECT_EQ(m_time.positions, (std::vector<int>{1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(practice, (std::vector<std::string>{"语速0.7×(0.7, 0.85, 1.0)", "语速0.85×(0.7, 0.85, 1.0)",
                                                  "语速1.0×(0.7, 0.85, 1.0)", "语速1.0×(0.7, 0.85, 1.0)",
                                                  "语速0.7×(0.7, 0.85, 1.0)"}));
}

TEST_F(PracticeLoopTest, FitIntervalFollowsTheSlowedReading)
{
    m_settings.nDuration = settings::kFitInterval;
    m_loop.UpdatePlaylist({0});
    // The fit interval is taken at normal speed, before the schedule is changed.
    const int normal = m_loop.IntervalMs();
    m_settings.strSpeedSchedule = "0.5";
    m_loop.StartReading();
    m_time.RunUntil(1500);
    ASSERT_FALSE(m_time.waits.empty());
    // At 0.5× the reading lasts twice as long, so the fit interval doubles.
    EXPECT_EQ(m_time.waits.front(), normal * 2);
}

TEST_F(PracticeLoopTest, ShadowingRecordsAfterTheReadingPlaysItBackThenWaitsTheInterval)
{
    m_settings.isShadowing = true;
    m_settings.isPlayBackRecording = true;
    m_settings.strSpeedSchedule = "0.5";
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    std::string whileRecording;
    m_time.At(1500, [&] { whileRecording = m_loop.PracticeText(); });
    m_time.RunUntil(6000);
    // The reading (1 s), the recording (1.5 s, by the learner's silence), its playback (1 s), then
    // the interval (1 s): the next sentence starts at 4.5 s plus the ticks that notice each end.
    ASSERT_GE(m_recorder.starts.size(), 1u);
    // The clip ends at 1000, and the tick at 1000 starts recording.
    EXPECT_EQ(m_recorder.starts[0].at, 1000);
    // A 2 s sentence read at half speed lasts 4 s: the learner gets 1.5 times that and a second.
    EXPECT_EQ(m_recorder.starts[0].maxMs, 4000 * 3 / 2 + 1000);
    ASSERT_GE(m_time.opened.size(), 3u);
    EXPECT_NE(m_time.opened[1].find(".rec.mp3"), std::string::npos) << "the recording is played back";
    // The learner stops at 2500, the tick at 2500 notices, and playback opens at once.
    EXPECT_EQ(m_time.openTimes[1], 2500);
    // Playback lasts 1000 ms and the interval another 1000, so sentence 2 opens at 4500.
    EXPECT_EQ(m_time.openTimes[2], 2500 + 1000 + 1000);
    EXPECT_EQ(m_time.positions[2], 2);
    EXPECT_EQ(whileRecording, "语速0.5× 请跟读, 正在录音…");
    EXPECT_TRUE(m_loop.isReading());
}

TEST_F(PracticeLoopTest, WithoutPlaybackTheIntervalFollowsTheRecording)
{
    m_settings.isShadowing = true;
    m_settings.isPlayBackRecording = false;
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    m_time.RunUntil(4500);
    ASSERT_GE(m_time.opened.size(), 2u);
    // Reading 1000, recording 1500 and interval 1000: sentence 2 opens at 3500.
    EXPECT_EQ(m_time.openTimes[1], 1000 + 1500 + 1000);
    EXPECT_EQ(m_time.positions[1], 2);
    EXPECT_EQ(m_renderer.speeds.front(), 1.0) << "shadowing at normal speed still needs the sentence's length";
}

TEST_F(PracticeLoopTest, AFailingDeviceStopsShadowingButNeverReading)
{
    struct Case
    {
        const char* name;
        bool failStart;
        bool failDuring;
    };
    for (const Case& test : {Case{"cannot start", true, false}, Case{"fails while recording", false, true}}) {
        SCOPED_TRACE(test.name);
        VirtualTime time;
        settings::Settings settings;
        settings.nDuration = 1;
        settings.isShadowing = true;
        std::string failure;
        // ShadowingFailed is overridden to catch the reason the loop gives for stopping shadowing.
        struct FailureView : ListView
        {
            std::string* failure = nullptr;
            void ShadowingFailed(const std::string& why) override { *failure = why; }
        } failing;
        // Assigning through the ListView base copies folder and items from m_view and leaves the
        // failure pointer alone.
        static_cast<ListView&>(failing) = m_view;
        failing.failure = &failure;
        reading::ReadingSession session;
        reading::ReadingLoop loop(settings, session, time, m_audio, time, failing);
        FakeRecorder recorder(time);
        recorder.failStart = test.failStart;
        recorder.failDuring = test.failDuring;
        loop.SetPractice(&m_renderer, &recorder);
        time.loop = &loop;
        loop.UpdatePlaylist({0, 1});
        loop.StartReading();
        time.RunUntil(9000);
        EXPECT_FALSE(failure.empty());
        EXPECT_FALSE(loop.shadowing());
        // The device is tried once; after the failure shadowing stays off instead of retrying on
        // each reading.
        EXPECT_EQ(recorder.starts.size(), 1u) << "no second attempt on a broken device";
        EXPECT_TRUE(loop.isReading());
        // At least three readings follow, and none of them plays back a recording.
        EXPECT_GE(time.positions.size(), 3u);
        for (const std::string& opened : time.opened) {
            EXPECT_EQ(opened.find(".rec.mp3"), std::string::npos);
        }
    }
}

TEST_F(PracticeLoopTest, PausingWhileRecordingDropsTheRecordingAndNothingIsPlayedBack)
{
    m_settings.isShadowing = true;
    m_loop.UpdatePlaylist({0});
    m_loop.StartReading();
    // At 1700 the learner is still speaking; the recording runs from 1000 to 2500.
    m_time.At(1700, [&] {
        ASSERT_TRUE(m_loop.isRecording());
        m_loop.PauseReading();
    });
    m_time.RunUntil(8000);
    // The pause stops the recorder exactly once.
    EXPECT_EQ(m_recorder.stops, 1);
    EXPECT_FALSE(m_loop.isRecording());
    // Only sentence 1's reading was opened: the dropped recording is never played back.
    EXPECT_EQ(m_time.opened.size(), 1u);
}

TEST_F(PracticeLoopTest, ASentenceThatCannotBeRenderedIsReportedAndSkipped)
{
    m_renderer.fail = true;
    m_settings.strSpeedSchedule = "0.8";
    m_loop.UpdatePlaylist({0, 1});
    m_loop.StartReading();
    // The render failure is reported as soon as Start tries the first sentence.
    EXPECT_EQ(m_loop.problem(), "无法改变语速");
    m_time.RunUntil(3000);
    // Nothing of the playlist can be heard at this speed: reading ends instead of cycling silently.
    EXPECT_FALSE(m_loop.isReading());
}

} // namespace
