// SPDX-License-Identifier: GPL-3.0-or-later
// Flite's voices through their C API: each speaks, says when each written word sounds, and the
// sound is where those times say.
#include "FliteSpeech.h"
#include "SpeechVoices.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/WordTimings.h"

using namespace lectoria;
using import::PcmAudio;
using import::SpokenWord;

namespace {

/// The loudness of the audio between two times, as the root of the mean square.
double Rms(const PcmAudio& audio, std::int64_t fromMs, std::int64_t toMs)
{
    const std::size_t from = audio.IndexOf(fromMs);
    const std::size_t to = audio.IndexOf(toMs);
    if (to <= from) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(FliteSpeechTest, EveryVoiceTimesEachWrittenWordInOrderInsideItsSound)
{
    // Written words the voice reads as several (a sum of money, a number) or none apart (a
    // contraction, a hyphenated word) are still one each.
    const std::string text = "Don't pay $5.50 for 12 well-known \"old\" maps, please.";
    const std::vector<std::string> written = library::SentenceWords("01 " + text);
    for (const import::VoiceInfo& voice : platform::FliteSpeech::Voices()) {
        SCOPED_TRACE(voice.name);
        platform::FliteSpeech speech;
        ASSERT_TRUE(speech.SelectVoice(voice.name, 150).ok());
        PcmAudio audio;
        std::vector<SpokenWord> words;
        ASSERT_TRUE(speech.SpeakWithTimings(text, audio, words).ok());
        EXPECT_EQ(audio.sampleRate, 16000);
        ASSERT_EQ(words.size(), written.size());
        std::int64_t previousEnd = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(words[i].text);
            EXPECT_GE(words[i].startMs, previousEnd);
            EXPECT_GT(words[i].endMs, words[i].startMs + 40);
            EXPECT_LE(words[i].endMs, audio.DurationMs());
            // Each word is sounding over its time, not silent.
            EXPECT_GT(Rms(audio, words[i].startMs, words[i].endMs), 300.0);
            previousEnd = words[i].endMs;
        }
        EXPECT_EQ(words[2].text, "$5.50");
    }
}

TEST(FliteSpeechTest, ThePausesBetweenWordsFallBetweenTheirTimes)
{
    // Each word said on its own, with a full stop after it: the voice pauses between them, and the
    // pause lies between one word's end and the next one's start, where the sound is much quieter
    // than within the words.
    platform::FliteSpeech speech;
    ASSERT_TRUE(speech.SelectVoice("slt", 150).ok());
    PcmAudio audio;
    std::vector<SpokenWord> words;
    ASSERT_TRUE(speech.SpeakWithTimings("Apples. Bananas. Cherries. Dates.", audio, words).ok());
    ASSERT_EQ(words.size(), 4u);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        SCOPED_TRACE(words[i].text);
        const std::int64_t gapStart = words[i].endMs;
        const std::int64_t gapEnd = words[i + 1].startMs;
        ASSERT_GE(gapEnd - gapStart, 100) << "a full stop makes a pause";
        // The middle of the gap, away from the words' edges.
        const double gap = Rms(audio, gapStart + 30, gapEnd - 30);
        const double word = Rms(audio, words[i].startMs, words[i].endMs);
        EXPECT_LT(gap * 8, word) << "gap " << gap << " word " << word;
    }
}

TEST(FliteSpeechTest, SlowerPaceLongerSpeechAndWrongChoicesRefused)
{
    platform::FliteSpeech speech;
    PcmAudio fast;
    PcmAudio slow;
    ASSERT_TRUE(speech.SelectVoice("rms", 200).ok());
    ASSERT_TRUE(speech.Speak("The museum opens at nine.", fast).ok());
    ASSERT_TRUE(speech.SelectVoice("rms", 100).ok());
    ASSERT_TRUE(speech.Speak("The museum opens at nine.", slow).ok());
    EXPECT_GT(slow.DurationMs(), fast.DurationMs() * 3 / 2);

    EXPECT_FALSE(speech.SelectVoice("kal", 150).ok());
    EXPECT_FALSE(speech.SelectVoice("rms", 20).ok());
    EXPECT_FALSE(speech.SelectVoice("rms", 1000).ok());
}

TEST(FliteSpeechTest, EveryListedVoiceCanBeChosenByItsName)
{
    const std::vector<import::VoiceInfo> voices = platform::SpeechVoices::List();
    bool sawFlite = false;
    bool sawEspeak = false;
    for (const import::VoiceInfo& voice : voices) {
        SCOPED_TRACE(voice.name);
        platform::SpeechVoices speech;
        ASSERT_TRUE(speech.SelectVoice(voice.name, 150).ok());
        PcmAudio audio;
        ASSERT_TRUE(speech.Speak("Hello.", audio).ok());
        EXPECT_GT(audio.DurationMs(), 100);
        sawFlite = sawFlite || voice.name.rfind("flite:", 0) == 0;
        sawEspeak = sawEspeak || voice.name.rfind("espeak:", 0) == 0;
    }
    EXPECT_TRUE(sawFlite);
    EXPECT_TRUE(sawEspeak);
    // A bare espeak-ng language still means espeak-ng's voice; an unknown name is refused.
    platform::SpeechVoices speech;
    EXPECT_TRUE(speech.SelectVoice("en-gb", 150).ok());
    EXPECT_FALSE(speech.SelectVoice("flite:nobody", 150).ok());
    EXPECT_FALSE(speech.SelectVoice("espeak:nobody", 150).ok());
    EXPECT_TRUE(speech.SelectVoice(platform::SpeechVoices::kDefaultVoice, platform::SpeechVoices::kDefaultWpm).ok());
}

} // namespace
