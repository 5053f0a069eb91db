// SPDX-License-Identifier: GPL-3.0-or-later
// Speaking practice with real sound: slowed readings keep their pitch as the sound server hears
// them, and the shadowing recorder records what the default input hears, stops on silence and keeps
// its recordings.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "CMediaPlayer2.h"
#include "EspeakSpeech.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "RubberBandStretch.h"
#include "ShadowRecorder.h"
#include "SinkMonitor.h"
#include "SpokenFixture.h"
#include "StretchingRenderer.h"
#include "TempFolder.h"
#include "audio/SpeechAnalysis.h"
#include "library/SentenceAudio.h"

using namespace lectoria;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Sample rate shared by the generated tones and by every SinkMonitor capture in this file.
constexpr int kRate = 22050;

// Builds a mono 16-bit tone: leadMs of silence, then ms of sine at hz, then the same silence
// again. For example, Sine(220, 1500, 200) at 22050 Hz gives 4410 zeros, 33075 tone samples and
// 4410 more zeros, 41895 samples in all.
lectoria::import::PcmAudio Sine(double hz, int ms, int leadMs = 0, int rate = kRate)
{
    import::PcmAudio audio;
    audio.sampleRate = rate;
    // rate * leadMs is computed in int before the division, so the silence is a whole number of
    // samples; 22050 * 100 / 1000 gives 2205.
    const auto silent = static_cast<std::size_t>(rate * leadMs / 1000);
    audio.samples.assign(silent, 0);
    const auto count = static_cast<std::size_t>(rate * ms / 1000);
    for (std::size_t i = 0; i < count; ++i) {
        // An amplitude of 12000 stays well under the int16 limit of 32767, so the cast never
        // wraps.
        audio.samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2 * M_PI * hz * i / rate)));
    }
    // The trailing silence matches the leading one, so the tone sits in the middle of the buffer.
    audio.samples.insert(audio.samples.end(), silent, 0);
    return audio;
} // namespace

// American English speech from the test fixture, used wherever a test needs a real voice rather
// than a tone.
lectoria::import::PcmAudio Spoken(const std::string& text)
{
    return test::Spoken("en-us", text);
}

// Checks a pure tone and a voice at four speeds, two slower and two faster, and one speed the
// stretcher must refuse.
TEST(StretchSpeech, LengthFollowsTheSpeedAndThePitchStays)
{
    struct Fixture
    {
        const char* name;
        lectoria::import::PcmAudio audio;
    };
    const Fixture fixtures[] = {
        {"steady 220 Hz tone", Sine(220, 1500, 200)},
        {"spoken sentence", Spoken("Would you like a cup of tea before you go?")},
    };
    for (const Fixture& fixture : fixtures) {
        // The reference pitch is measured on the input itself, so the spoken fixture needs no
        // known frequency; the bound of 60 Hz checks that a pitch was found at all.
        const double pitch = test::SpeechPitchHz(fixture.audio);
        ASSERT_GT(pitch, 60.0) << fixture.name;
        for (const double speed : {0.5, 0.7, 1.3, 1.5}) {
            SCOPED_TRACE(std::string(fixture.name) + " at " + std::to_string(speed));
            lectoria::import::PcmAudio stretched;
            ASSERT_TRUE(platform::StretchSpeech(fixture.audio, speed, stretched).ok());
            EXPECT_EQ(stretched.sampleRate, fixture.audio.sampleRate);
            // At speed 0.5 the 41895-sample tone should become about 83790 samples, a ratio of
            // 2.0. The tolerance 0.05 / speed is then 0.1, and about 0.033 at 1.5: a five percent
            // allowance scaled to the expected ratio.
            const double ratio = static_cast<double>(stretched.samples.size()) / fixture.audio.samples.size();
            EXPECT_NEAR(ratio, 1.0 / speed, 0.05 / speed);
            // A stretch that kept the sample rate but resampled would shift the pitch by the speed
            // factor; the 3 percent band rules that out.
            EXPECT_NEAR(test::SpeechPitchHz(stretched), pitch, pitch * 0.03);
        }
    }
    lectoria::import::PcmAudio out;
    // 0.2 lies outside the speeds the stretcher accepts, so the call must report failure.
    EXPECT_FALSE(platform::StretchSpeech(fixtures[0].audio, 0.2, out).ok());
}

/// A WAV stream's samples: what follows its 44-byte header, as many as the header promises.
std::vector<std::int16_t> WavSamples(const std::string& bytes, std::size_t* promised = nullptr)
{
    // Fewer than 44 bytes cannot hold the header, so an empty vector comes back and promised is
    // left untouched.
    std::vector<std::int16_t> samples;
    if (bytes.size() < 44) {
        return samples;
    }
    const auto byteAt = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    // Bytes 40 to 43 of a canonical WAV header hold the data chunk's size, little-endian; at two
    // bytes per sample, half of it is the promised count.
    const std::uint32_t dataBytes = byteAt(40) | byteAt(41) << 8 | byteAt(42) << 16 | byteAt(43) << 24;
    if (promised != nullptr) {
        *promised = dataBytes / 2;
    }
    // Stops at whichever comes first, the end of the bytes or the header's count. A short stream
    // therefore yields fewer samples than promised, and bytes past the count are ignored.
    for (std::size_t i = 44; i + 1 < bytes.size() && samples.size() < dataBytes / 2; i += 2) {
        // Low byte first, then the high byte; the cast to int16 restores the sign.
        samples.push_back(static_cast<std::int16_t>(byteAt(i) | byteAt(i + 1) << 8));
    }
    return samples;
}

/// Loudness per 20 ms, the outline of a voice.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples, int rate)
{
    // rate / 50 samples is 20 ms, which is 441 samples at 22050 Hz.
    const auto window = static_cast<std::size_t>(rate / 50);
    std::vector<double> envelope;
    // A partial last window is dropped, so two buffers of nearly equal length give envelopes that
    // differ by at most one entry.
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        // Root mean square of the window.
        envelope.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return envelope;
}

// Encodes audio as MP3 and writes it to file. A failed encode is recorded as a test failure, but
// the file is still written with whatever came out.
std::string WriteMp3File(const import::PcmAudio& audio, const fs::path& file)
{
    std::string mp3;
    EXPECT_TRUE(
        platform::LameMp3Encoder().Encode(audio.samples.data(), audio.samples.size(), audio.sampleRate, mp3).ok());
    // The temporary ofstream closes at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(file, std::ios::binary) << mp3;
    return file.string();
}

// Lists the direct entries of folder; used to check that the renderer left nothing behind.
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    return files;
}

// A slowed or sped-up reading is handed to the player while it is still being stretched: the
// start can be read before the stretch is done, and the stream read whole is the sentence
// stretched whole, which then takes the stream's place as a complete file.
TEST(StretchingRenderer, AReadingIsHandedOutAsItIsStretchedAndIsTheWholeStretch)
{
    TempFolder folder;
    const fs::path temp = folder.path() / "temp";
    fs::create_directories(temp);
    import::PcmAudio sentence = Spoken("Before you go, would you like a cup of tea with some milk and a little sugar?");
    const import::PcmAudio second = Spoken("We could sit in the garden and talk about the trip you took last summer.");
    // Two sentences joined make a reading long enough that the stretch is still running when its
    // first bytes are read.
    sentence.samples.insert(sentence.samples.end(), second.samples.begin(), second.samples.end());
    const std::string mp3 = WriteMp3File(sentence, folder.path() / "sentence.mp3");
    import::PcmAudio decoded;
    // The decoded MP3 is the reference rather than the original PCM, because the renderer works
    // from the MP3 and the encoder's padding changes the length.
    ASSERT_TRUE(platform::GstAudioDecoder().Decode(mp3, decoded, nullptr).ok());

    for (const double speed : {0.7, 1.3}) {
        SCOPED_TRACE(speed);
        // The trailing slash is part of the prefix the renderer is given.
        platform::StretchingRenderer renderer(temp.string() + "/");
        const reading::RenderedAudio rendered = renderer.Render(mp3, speed);
        ASSERT_TRUE(rendered.ok()) << rendered.error;
        EXPECT_EQ(rendered.durationMs, decoded.DurationMs()) << "the length reported is the sentence's own";

        // Plain POSIX reads of the path, the way a player reads it while it is still being
        // written.
        const int stream = ::open(rendered.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(stream, 0);
        std::string bytes;
        bool stretchDoneAtFirstSound = true;
        char buffer[8192];
        for (ssize_t got = ::read(stream, buffer, sizeof buffer); got > 0;
             got = ::read(stream, buffer, sizeof buffer)) {
            // True only on the read that first carries bytes past the 44-byte header. At that
            // moment the path should still be the stream, not a regular file.
            if (bytes.size() <= 44 && bytes.size() + static_cast<std::size_t>(got) > 44) {
                stretchDoneAtFirstSound = fs::is_regular_file(rendered.path);
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(stream);
        // Had the path already been a regular file when the first samples arrived, the stretch
        // would have finished first and nothing would have been streamed.
        EXPECT_FALSE(stretchDoneAtFirstSound) << "the first samples came before the stretch was done";

        std::size_t promised = 0;
        const std::vector<std::int16_t> streamed = WavSamples(bytes, &promised);
        EXPECT_EQ(streamed.size(), promised) << "the stream holds what its header promises";
        import::PcmAudio whole;
        ASSERT_TRUE(platform::StretchSpeech(decoded, speed, whole).ok());
        const double msPerSample = 1000.0 / decoded.sampleRate;
        // Lengths are compared in milliseconds, within 5 ms, which is about 110 samples at 22050
        // Hz.
        EXPECT_NEAR(static_cast<double>(streamed.size()) * msPerSample,
                    static_cast<double>(whole.samples.size()) * msPerSample, 5.0);
        const std::vector<double> heard = Envelope(streamed, decoded.sampleRate);
        const std::vector<double> expected = Envelope(whole.samples, decoded.sampleRate);
        // heard may be one window shorter than expected; only the windows they share are compared.
        ASSERT_GE(heard.size() + 1, expected.size());
        double largest = 0;
        double worst = 0;
        for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
            largest = std::max(largest, expected[i]);
            worst = std::max(worst, std::abs(heard[i] - expected[i]));
        }
        // The largest difference between the two envelopes must stay under 5 percent of the
        // loudest expected window.
        EXPECT_LT(worst, largest * 0.05) << "the same outline, window by window";
        import::PcmAudio streamedAudio{decoded.sampleRate, streamed};
        EXPECT_NEAR(test::SpeechPitchHz(streamedAudio), test::SpeechPitchHz(whole), test::SpeechPitchHz(whole) * 0.02);

        // The stream's name is now the complete file, and asking again gives it.
        ASSERT_TRUE(fs::is_regular_file(rendered.path));
        // Once finished, the file at the same path holds exactly the samples that were streamed.
        EXPECT_EQ(WavSamples(test::ReadBytes(rendered.path)), streamed);
        // Asking again for the same sentence at the same speed returns the finished file's path.
        const reading::RenderedAudio again = renderer.Render(mp3, speed);
        EXPECT_EQ(again.path, rendered.path);
        // Release removes everything the renderer wrote in temp, so the next speed starts from an
        // empty folder.
        renderer.Release();
        EXPECT_TRUE(FilesIn(temp).empty());
    }
}

// The reading loop may move on, pause or stop while a reading is still being stretched: the
// stretch ends, no file is left behind, and a later asking never gets a half-made file.
TEST(StretchingRenderer, TheLoopMovingOnMidStretchLeavesNothingHalfMade)
{
    TempFolder folder;
    const fs::path temp = folder.path() / "temp";
    fs::create_directories(temp);
    const std::string mp3 = WriteMp3File(Spoken("Please close the window before the rain comes in and wets the floor."),
                                         folder.path() / "sentence.mp3");
    // A second, different file for the case where the loop moves on to another sentence.
    const std::string other = WriteMp3File(Sine(220, 1500, 100), folder.path() / "other.mp3");
    enum class Then
    {
        Release,          // the sentence changes or reading stops before a sample is read
        ReleaseMidRead,   // the player stops partway through the stream
        SameSpeedAgain,   // a second round at this speed while the first is still streaming
        AnotherSentence,  // the loop moves to the next sentence
        DestroyedMidRead, // the window closes
    };
    const struct
    {
        const char* name;
        Then then;
    } cases[] = {
        {"released before reading", Then::Release},
        {"released partway through reading", Then::ReleaseMidRead},
        {"the same speed asked again", Then::SameSpeedAgain},
        {"another sentence", Then::AnotherSentence},
        {"renderer gone partway through reading", Then::DestroyedMidRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh renderer for each case, so no state carries over; the unique_ptr lets the last
        // case destroy it early.
        auto renderer = std::make_unique<platform::StretchingRenderer>(temp.string() + "/");
        // 0.6 is slow, so the stretch is still running when each case acts.
        const reading::RenderedAudio rendered = renderer->Render(mp3, 0.6);
        ASSERT_TRUE(rendered.ok()) << rendered.error;
        int stream = -1;
        // The mid-read cases first open the stream and read its start, so the renderer acts while
        // a reader holds it open.
        if (c.then == Then::ReleaseMidRead || c.then == Then::DestroyedMidRead) {
            stream = ::open(rendered.path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(stream, 0);
            char start[1024];
            EXPECT_GT(::read(stream, start, sizeof start), 0);
        }
        switch (c.then) {
        case Then::Release:
        case Then::ReleaseMidRead:
            renderer->Release();
            break;
        case Then::SameSpeedAgain: {
            const reading::RenderedAudio again = renderer->Render(mp3, 0.6);
            ASSERT_TRUE(again.ok()) << again.error;
            // The second Render must hand back a complete file, never the half-written stream.
            ASSERT_TRUE(fs::is_regular_file(again.path));
            std::size_t promised = 0;
            EXPECT_EQ(WavSamples(test::ReadBytes(again.path), &promised).size(), promised) << "a complete file";
            EXPECT_GT(promised, 0u);
            renderer->Release();
            break;
        }
        case Then::AnotherSentence: {
            const reading::RenderedAudio next = renderer->Render(other, 0.8);
            ASSERT_TRUE(next.ok()) << next.error;
            // Rendering another sentence discards the previous sentence's output.
            EXPECT_FALSE(fs::exists(rendered.path)) << "the last sentence's file went with it";
            renderer->Release();
            break;
        }
        case Then::DestroyedMidRead:
            // Destroying the renderer must clean up the way Release does.
            renderer.reset();
            break;
        }
        // The stream is closed only after the renderer has acted, so its cleanup must cope with an
        // open reader.
        if (stream >= 0) {
            ::close(stream);
        }
        // Every case must end with temp empty.
        EXPECT_TRUE(FilesIn(temp).empty()) << FilesIn(temp).size() << " files left";
    }
}

// Fixture for tests that need the running test sound server; without LECTORIA_TEST_SINK, SetUp
// skips the test.
class RealSound : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sink = qEnvironmentVariable("LECTORIA_TEST_SINK");
        if (m_sink.isEmpty()) {
            GTEST_SKIP() << "no test sound server (scripts/test starts one and sets LECTORIA_TEST_SINK)";
        }
    }

    /// The test sound server's default input: a source fed by the test sink.
    void RequireInput()
    {
        // Marks the test skipped when no input source is configured.
        if (qEnvironmentVariable("LECTORIA_TEST_SOURCE").isEmpty()) {
            GTEST_SKIP() << "no test input (scripts/test makes one from the sink and sets LECTORIA_TEST_SOURCE)";
        }
    }

    /// Plays a file through the real player into the sink and waits for its end.
    static void Play(const std::string& file)
    {
        // Auto start and a play count of 1 make Open begin a single playback at once. The wait
        // polls the player for up to 20 s until it reports stopped.
        platform::CMediaPlayer2 player;
        player.SetAutoStart(true);
        player.SetPlayCount(1);
        player.Open(file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.PlayState() == reading::IMediaPlayer::kStopped; }, 20000));
        EXPECT_EQ(player.LastError(), "");
    }

    // Like WriteMp3File, but the file goes into this fixture's temporary folder under name.
    std::string WriteMp3(const import::PcmAudio& audio, const std::string& name)
    {
        std::string mp3;
        EXPECT_TRUE(
            platform::LameMp3Encoder().Encode(audio.samples.data(), audio.samples.size(), audio.sampleRate, mp3).ok());
        const fs::path file = m_folder.path() / name;
        std::ofstream(file, std::ios::binary) << mp3;
        return file.string();
    }

    QString m_sink;
    TempFolder m_folder;
};

TEST_F(RealSound, ASlowedSentenceIsHeardLongerAtTheSamePitch)
{
    // The reading loop's path: the decoded sentence, rendered at 0.7, played by the real player.
    const import::PcmAudio tone = Sine(220, 1200, 100);
    const std::string mp3 = WriteMp3(tone, "sentence.mp3");
    fs::create_directories(m_folder.path() / "temp");
    platform::StretchingRenderer renderer((m_folder.path() / "temp").string() + "/");
    // The tone is 1200 ms plus 100 ms of silence on each side, 1400 ms unstretched. The reported
    // duration is checked against that, not against 1400 / 0.7.
    const reading::RenderedAudio rendered = renderer.Render(mp3, 0.7);
    ASSERT_TRUE(rendered.ok()) << rendered.error;
    // The MP3 encoder's padding makes the decoded sentence a little longer than the tone.
    EXPECT_NEAR(static_cast<double>(rendered.durationMs), 1400.0, 100.0) << "the length reported is the sentence's own";

    // The monitor starts before playback and gets 200 ms to settle, so the start of the tone is
    // not lost.
    test::SinkMonitor capture(m_sink, kRate);
    ASSERT_TRUE(capture.started());
    QTest::qWait(200);
    Play(rendered.path);
    // The extra 300 ms catches the tail that is still reaching the sink after the player reports
    // stopped.
    QTest::qWait(300);
    const import::PcmAudio heard = capture.Stop();
    // The extent above the 1500 threshold measures the tone but not its silences: 1200 / 0.7 is
    // about 1714 ms, with a 5 percent band of about 86 ms.
    const std::int64_t heardMs = test::SoundExtentMs(heard, 1500).second - test::SoundExtentMs(heard, 1500).first;
    EXPECT_NEAR(static_cast<double>(heardMs), 1200 / 0.7, 1200 / 0.7 * 0.05);
    // Heard through the real sink, the slowed tone must still be 220 Hz within 3 percent.
    EXPECT_NEAR(test::SpeechPitchHz(heard), 220.0, 220.0 * 0.03);

    renderer.Release();
    EXPECT_FALSE(fs::exists(rendered.path)) << "a released sentence leaves no files behind";
}

// A reading that is still on its way when it starts cannot be wound back: played twice, the
// second time is heard from its complete file, as long as the first.
TEST_F(RealSound, AStreamedReadingPlayedTwiceIsHeardTwice)
{
    const import::PcmAudio tone = Sine(330, 900, 100);
    const std::string mp3 = WriteMp3(tone, "twice.mp3");
    fs::create_directories(m_folder.path() / "temp");
    platform::StretchingRenderer renderer((m_folder.path() / "temp").string() + "/");
    const reading::RenderedAudio rendered = renderer.Render(mp3, 0.75);
    ASSERT_TRUE(rendered.ok()) << rendered.error;

    test::SinkMonitor capture(m_sink, kRate);
    ASSERT_TRUE(capture.started());
    QTest::qWait(200);
    {
        platform::CMediaPlayer2 player;
        player.SetAutoStart(true);
        // A play count of 2 makes the player go through the path twice; the second time it is the
        // complete file.
        player.SetPlayCount(2);
        player.Open(rendered.path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.PlayState() == reading::IMediaPlayer::kStopped; }, 20000));
        EXPECT_EQ(player.LastError(), "");
    }
    QTest::qWait(300);
    const import::PcmAudio heard = capture.Stop();
    // Two tones of 1.2 s each with the stretched silences around them: sound for most of 2.6 s.
    const auto [start, end] = test::SoundExtentMs(heard, 1500);
    // Each play lasts (900 + 200) / 0.75, about 1467 ms; twice that less 100 / 0.75 is about 2800
    // ms, allowed 200 ms either way.
    EXPECT_NEAR(static_cast<double>(end - start), 2 * (900 + 200) / 0.75 - 100 / 0.75, 200.0);
    renderer.Release();
}

TEST_F(RealSound, TheRecorderHoldsTheSpeechStopsOnSilenceAndKeepsItForReplay)
{
    // The default input hears the sink: what is played is what the learner "says".
    RequireInput();
    // The spoken sentence is written as WAV and played into the sink, which feeds the default
    // input the recorder listens to.
    const import::PcmAudio said = Spoken("I would like a cup of tea, please.");
    const std::string saidFile = (m_folder.path() / "said.wav").string();
    test::WriteWav(saidFile, said);

    platform::ShadowRecorder recorder(practice::RecordingStore((m_folder.path() / "recordings").string()));
    QSignalSpy finished(&recorder, &platform::ShadowRecorder::finished);
    std::string why;
    // Waits up to 3 s for the recorder to find its input; if it never does, why holds the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.IsAvailable(&why); }, 3000)) << why;
    // The sentence path is the key under which the recording is kept and later looked up.
    const std::string sentence = "/library/Book/Lesson 1/01 I would like a cup of tea, please..sau";
    // 12 s are allowed, so the silence stop must end the recording well before that; the check
    // below wants under 8 s.
    constexpr std::int64_t kAllowedMs = 12000;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(recorder.Start(sentence, kAllowedMs)) << recorder.LastError();
    EXPECT_TRUE(recorder.IsRecording());
    // The recorder runs for 400 ms before the speech starts, so silence before any speech must not
    // stop it.
    QTest::qWait(400);
    Play(saidFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.IsRecording(); }, 15000));
    const qint64 recordedFor = clock.elapsed();
    EXPECT_EQ(recorder.LastError(), "");
    ASSERT_EQ(finished.count(), 1);
    // A second of silence after the speech ends it, long before the time allowed.
    EXPECT_LT(recordedFor, kAllowedMs - 4000);

    const std::string kept = recorder.LastRecordingOf(sentence);
    ASSERT_FALSE(kept.empty());
    // The finished signal's first argument is the path of the kept recording.
    EXPECT_EQ(finished.at(0).at(0).toString().toStdString(), kept);
    EXPECT_EQ(fs::path(kept).extension(), ".mp3");
    // rfind at position 0 is a starts-with check: the recording lies inside the recordings folder.
    EXPECT_EQ(kept.rfind((m_folder.path() / "recordings").string(), 0), 0u);
    lectoria::import::PcmAudio recording;
    ASSERT_TRUE(platform::GstAudioDecoder().Decode(kept, recording, nullptr).ok());
    // A speech length within 15 percent of what was said shows that neither its start nor its end
    // was cut off.
    EXPECT_NEAR(static_cast<double>(test::SpeechLengthMs(recording)), static_cast<double>(test::SpeechLengthMs(said)),
                test::SpeechLengthMs(said) * 0.15)
        << "the recording holds the whole sentence that was said";
    EXPECT_NEAR(test::SpeechPitchHz(recording), test::SpeechPitchHz(said), test::SpeechPitchHz(said) * 0.05);

    // Replaying the kept recording is heard again.
    test::SinkMonitor capture(m_sink, kRate);
    ASSERT_TRUE(capture.started());
    QTest::qWait(200);
    Play(kept);
    QTest::qWait(300);
    const import::PcmAudio replayed = capture.Stop();
    EXPECT_NEAR(static_cast<double>(test::SpeechLengthMs(replayed)), static_cast<double>(test::SpeechLengthMs(said)),
                test::SpeechLengthMs(said) * 0.15);
}

// With nothing played, the recorder runs to its 1500 ms limit (at least 1400 ms measured), and the
// silent take is still kept.
TEST_F(RealSound, WithOnlySilenceTheRecorderRunsItsFullTimeAndStopDropsARecording)
{
    RequireInput();
    platform::ShadowRecorder recorder(practice::RecordingStore((m_folder.path() / "recordings").string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.IsAvailable(nullptr); }, 3000));
    const std::string sentence = "/library/Book/Lesson 1/02 Quiet..sau";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(recorder.Start(sentence, 1500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.IsRecording(); }, 8000));
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_EQ(recorder.LastError(), "");
    EXPECT_FALSE(recorder.LastRecordingOf(sentence).empty()) << "a silent try is kept as it was";

    const std::string first = recorder.LastRecordingOf(sentence);
    // A second take of up to 5 s is stopped after 300 ms.
    ASSERT_TRUE(recorder.Start(sentence, 5000));
    QTest::qWait(300);
    recorder.Stop();
    EXPECT_FALSE(recorder.IsRecording());
    QTest::qWait(300);
    // The stopped take is dropped, so the last recording is still the first one; the 300 ms wait
    // gives any late save time to show up.
    EXPECT_EQ(recorder.LastRecordingOf(sentence), first) << "a stopped recording is dropped";
}

} // namespace
