// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SpeechProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lectoria::audio {

// Fills the profile in one pass per curve. Without a sample rate or samples, only durationMs is
// set and every other field keeps its default, so hopMs stays 0 and both curves stay empty.
SpeechProfile ProfileSpeech(const import::PcmAudio& pcm)
{
    constexpr int kHopMs = 10;
    SpeechProfile profile;
    profile.durationMs = pcm.DurationMs();
    if (pcm.sampleRate <= 0 || pcm.samples.empty()) {
        return profile;
    }
    // The hop is the whole number of samples in 10 ms, turned back into milliseconds, so the
    // curves line up with the audio exactly. For example, at 22050 Hz a hop is 220 samples, which
    // is about 9.977 ms rather than 10.
    profile.hopMs =
        static_cast<double>(static_cast<std::size_t>(pcm.sampleRate) * kHopMs / 1000) * 1000.0 / pcm.sampleRate;
    profile.loudnessDb = LoudnessEnvelope(pcm, kHopMs);
    profile.pitchHz = PitchContour(pcm, kHopMs);
    profile.speech = FindSpeech(pcm);
    // The envelope cannot be empty here: the rate is positive and there is at least one sample, so
    // there is at least one hop.
    profile.loudestDb = *std::max_element(profile.loudnessDb.begin(), profile.loudnessDb.end());
    // The largest magnitude is kept as an int because std::abs of -32768 does not fit in int16.
    // That sample gives a peak of exactly 1.0.
    int largest = 0;
    for (const std::int16_t sample : pcm.samples) {
        largest = std::max(largest, std::abs(static_cast<int>(sample)));
    }
    profile.peak = static_cast<float>(largest) / 32768.0f;
    return profile;
}

// Columns that lie wholly outside the audio, and every column when the rate or column width is not
// positive, keep the default {0, 0, false}. A negative column count gives an empty result.
std::vector<WaveColumn> WaveColumns(const import::PcmAudio& pcm, double fromMs, double msPerColumn, int columns)
{
    std::vector<WaveColumn> wave(static_cast<std::size_t>(std::max(0, columns)));
    if (pcm.sampleRate <= 0 || msPerColumn <= 0) {
        return wave;
    }
    const double samplesPerMs = pcm.sampleRate / 1000.0;
    const auto count = static_cast<double>(pcm.samples.size());
    for (std::size_t c = 0; c < wave.size(); ++c) {
        // Each column's bounds are clamped to the samples. For example, at 16000 Hz with fromMs
        // -20 and 10 ms columns, column 0 spans -320..-160 and is skipped because end <= begin,
        // while column 2 spans 0..160.
        const double begin = std::max(0.0, std::floor((fromMs + static_cast<double>(c) * msPerColumn) * samplesPerMs));
        const double end =
            std::min(count, std::floor((fromMs + static_cast<double>(c + 1) * msPerColumn) * samplesPerMs));
        if (end <= begin) {
            continue;
        }
        std::int16_t low = pcm.samples[static_cast<std::size_t>(begin)];
        std::int16_t high = low;
        for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) {
            low = std::min(low, pcm.samples[i]);
            high = std::max(high, pcm.samples[i]);
        }
        wave[c] = WaveColumn{static_cast<float>(low) / 32768.0f, static_cast<float>(high) / 32768.0f, true};
    }
    return wave;
}

// The profile whose speech starts latest gets offset 0 and the others are pushed right. For
// example, speech at 300 ms in a 2000 ms recording and at 800 ms in a 1500 ms one gives offsets
// 500 and 0 and a length of max(2500, 1500) = 2500. Every pointer must be non-null.
SharedAxis AlignAtSpeechStart(const std::vector<const SpeechProfile*>& profiles)
{
    SharedAxis axis;
    const auto startOf = [](const SpeechProfile* profile) {
        return profile->speech.found() ? profile->speech.startMs : std::int64_t{0};
    };
    std::int64_t latestStart = 0;
    for (const SpeechProfile* profile : profiles) {
        latestStart = std::max(latestStart, startOf(profile));
    }
    for (const SpeechProfile* profile : profiles) {
        axis.offsetsMs.push_back(latestStart - startOf(profile));
        axis.lengthMs = std::max(axis.lengthMs, axis.offsetsMs.back() + profile->durationMs);
    }
    return axis;
}

} // namespace lectoria::audio
