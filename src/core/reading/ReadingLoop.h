// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lectoria::library {
class SentenceAudioDecoder;
}

namespace lectoria::settings {
struct Settings;
}

namespace lectoria::reading {

class IMediaPlayer;
class IShadowRecorder;
class ReadingSession;
class ISpeechRenderer;

/// The loop's timers: the 100 ms poll and its one-shot waits. Nothing here blocks: a wait
/// that ends calls ReadingLoop::OnWaitEnded, and commands arriving meanwhile run as they come.
/// The window uses Qt timers, tests use virtual time.
class IReadingClock
{
public:
    /// The loop's one-shot waits; each kind runs at most once at a time.
    enum class Wait
    {
        Interval, ///< the interval after a reading
        Settle,   ///< after a pause or stop, until the player has let go of the temporary audio
    };

    virtual ~IReadingClock() = default;
    /// Starts the 100 ms poll that calls ReadingLoop::OnPollTick.
    virtual void StartPolling() = 0;
    virtual void StopPolling() = 0;
    /// Calls ReadingLoop::OnWaitEnded(wait) once, no sooner than `ms` milliseconds from now; a
    /// wait of the same kind that is still running is replaced.
    virtual void StartWait(Wait wait, int ms) = 0;
    /// A wait that has not ended yet never ends.
    virtual void CancelWait(Wait wait) = 0;
};

/// What the reading loop needs from the window: the list's items and the panes.
class IReadingView
{
public:
    virtual ~IReadingView() = default;
    virtual std::string ItemText(int listIndex) const = 0;
    virtual std::string AudioPath(int listIndex) const = 0;
    /// Shows the current sentence, the whole sentence and the note of a playlist position.
    virtual void ShowPanes(int position) = 0;
    virtual void ClearPanes() = 0;
    /// Rebuilds the status line; `problem`, when not empty, says why a sentence was not heard.
    virtual void UpdateStatusLine(const std::string& problem) = 0;
    /// Shadowing was turned off because the input device failed; `why` says so in Chinese.
    virtual void ShadowingFailed(const std::string& why) { (void)why; }
};

/// The loop that reads the session's chosen sentences aloud: each `nRepeatPlayNum` times with the
/// chosen interval after every reading, endlessly, until paused or stopped. The position and the
/// reading count live in the session; the preferences are only read.
///
/// The loop is a state machine driven by the user's commands, the poll (the player has
/// finished) and the clock's waits; every call returns at once.
class ReadingLoop
{
public:
    /// Where the loop is; see state().
    enum class State
    {
        Idle,        ///< not reading, nothing pending
        Playing,     ///< a repetition of the sentence is being read
        Recording,   ///< the learner is recorded after the reading (shadowing)
        PlayingBack, ///< the learner's recording is played back
        Interval,    ///< waiting the interval before the next repetition or sentence
        Pausing,     ///< paused; the temporary audio is let go when the settle wait ends
        Stopping,    ///< stopped; likewise
    };

    ReadingLoop(const settings::Settings& settings, ReadingSession& session, IMediaPlayer& player,
                library::SentenceAudioDecoder& audio, IReadingClock& clock, IReadingView& view);

    /// The session's chosen rows changed.
    void UpdatePlaylist();
    /// Takes `selected` (list indices) as the session's chosen rows, then as UpdatePlaylist().
    void UpdatePlaylist(std::vector<int> selected);
    void StartReading();
    void PauseReading();
    void StopReading();
    void PreviousSentence();
    void NextSentence();
    /// Timer 2: moves on when the player has finished the current reading.
    void OnPollTick();
    /// A wait the loop started on its clock has ended.
    void OnWaitEnded(IReadingClock::Wait wait);
    /// Ends reading for good (the window is closing) and releases the player's file; no wait.
    void Shutdown();
    /// Speaking practice: `renderer` plays repetitions at the speeds of the schedule, `recorder`
    /// records the learner after each reading when shadowing is on. Either may be null.
    void SetPractice(ISpeechRenderer* renderer, IShadowRecorder* recorder);
    /// The speed list or the shadowing switch changed; a running repetition keeps its speed. A
    /// shadowing switched off by a failing device may be switched on again.
    void PracticeChanged();
    /// Whether the learner is recorded after each reading.
    bool shadowing() const { return ShadowingWanted(); }

    State state() const;
    bool isReading() const { return m_isReading; }
    int chosenCount() const;
    const std::vector<int>& chosenIndices() const;
    int repeatRound() const;
    int nowPlayNum() const;
    int fitSeconds() const { return m_fitSeconds; }
    /// The list index shown at the current position, or -1 with an empty playlist.
    int currentListIndex() const;
    /// Why the current sentence could not be heard, or empty.
    const std::string& problem() const { return m_problem; }

    /// The interval after a reading, in milliseconds ("Fit" depends on the shown text and the
    /// repetition's speed).
    int IntervalMs() const;
    /// The speed of the repetition being read (or about to be).
    double speed() const { return m_speed; }
    /// What the status line adds about speed and shadowing; empty at normal speed without it.
    std::string PracticeText() const;
    bool isRecording() const { return m_phase == Phase::Recording; }
    bool isPlayingBack() const { return m_phase == Phase::PlayingBack; }

private:
    /// What a reading session is doing while m_isReading.
    enum class Phase
    {
        Reading,     ///< the sentence is being read (or the loop is idle)
        Recording,   ///< the learner is being recorded after the reading
        PlayingBack, ///< the learner's recording is being played
        Interval,    ///< the interval wait runs
    };
    /// What the settle wait will end, if it runs.
    enum class Settling
    {
        None,
        Pause,
        Stop,
    };
    /// The reading of the current repetition has ended: record the learner, or go on.
    void ReadingEnded();
    /// The recording has ended: play it back, or go on.
    void RecordingEnded();
    /// Starts the interval wait; the next repetition or sentence follows when it ends.
    void WaitAndMoveOn();
    /// The interval is over: the next repetition, or the next sentence.
    void MoveOnAfterInterval();
    /// Lets the player settle for `ms` before the temporary audio goes.
    void StartSettling(Settling settling, int ms);
    bool StartRecording();
    /// Ends recording and playing back of the learner at once.
    void StopPractice();
    bool ShadowingWanted() const;
    /// Moves one sentence back (-1) or on (+1), wrapping at the ends.
    void MoveBy(int step);
    void PlayPosition(bool refreshPanes, bool decode);
    void ShowPosition(int position);
    void StopPlayback();
    /// Opens the current sentence at the speed its repetition has in the schedule.
    void OpenAtScheduledSpeed();
    /// The end of a pause or stop: deletes the temporary audio that nothing is about to play.
    void DeleteIdleTempAudio();
    void RecordProblem(const std::string& problem);

    /// Moves to `position` among the chosen rows.
    void SetPosition(int position);

    const settings::Settings& m_settings;
    ReadingSession& m_session;
    IMediaPlayer& m_player;
    library::SentenceAudioDecoder& m_audio;
    IReadingClock& m_clock;
    IReadingView& m_view;
    ISpeechRenderer* m_renderer = nullptr;
    IShadowRecorder* m_recorder = nullptr;

    bool m_isReading = false;
    /// The input device failed: no recording until the practice settings change again.
    bool m_shadowingFailed = false;
    int m_fitSeconds = 1;
    double m_speed = 1.0;
    /// Length of the sentence's audio at normal speed, or -1 when unknown.
    std::int64_t m_sentenceMs = -1;
    Phase m_phase = Phase::Reading;
    Settling m_settling = Settling::None;
    /// The reading just heard could not be played: it is not repeated.
    bool m_readingFailed = false;
    std::string m_problem;
    /// Sentences in a row that could not be heard; a whole playlist of them stops reading.
    int m_failuresInRow = 0;
    int m_failuresFrom = 0; ///< the position where the failures in a row began
};

/// The message that ends reading when no sentence of the playlist can be heard.
inline constexpr const char* kNothingPlayable = "所选句子的音频都无法播放,已停止朗读.";

} // namespace lectoria::reading
