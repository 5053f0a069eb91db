// SPDX-License-Identifier: GPL-3.0-or-later
#include "RubberBandStretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <rubberband/RubberBandStretcher.h>

namespace lectoria::platform {

namespace {

using RubberBand::RubberBandStretcher;

// Samples passed to study and process at a time, and the largest process size the engine is told
// to expect.
constexpr std::size_t kBlock = 4096;

using Take = std::function<bool(const std::int16_t* samples, std::size_t count)>;

/// Hands what the engine has ready to `take` as 16-bit samples; false when `take` wants no more.
bool Retrieve(RubberBandStretcher& stretcher, std::vector<float>& buffer, std::vector<std::int16_t>& block,
              const Take& take)
{
    // Drains everything the engine has ready, asking again after each retrieve, because retrieving
    // can leave more available.
    for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
        buffer.resize(static_cast<std::size_t>(available));
        float* channel = buffer.data();
        // The engine takes one pointer per channel, so the single mono buffer is passed as a
        // one-element array.
        const std::size_t got = stretcher.retrieve(&channel, static_cast<std::size_t>(available));
        block.resize(got);
        std::transform(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), block.begin(),
                       [](float sample) {
                           // Undoes the input scaling with clipping: 0.5 gives 16383.5, which
                           // lround rounds away from zero to 16384, and anything beyond ±1.0 is
                           // held at ±32767.
                           const long value = std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F);
                           return static_cast<std::int16_t>(value);
                       });
        // An empty retrieve is not passed on, so take never sees a count of zero from here.
        if (got > 0 && !take(block.data(), got)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Collects every block into out, so the result is the same as joining what StretchSpeechInBlocks
// hands out.
lectoria::import::MediaStatus StretchSpeech(const import::PcmAudio& in, double speed, import::PcmAudio& out)
{
    // Written as a negated range so that a NaN speed, which fails both comparisons, is rejected
    // too.
    if (!(speed >= 0.5 && speed <= 1.5)) {
        return {"the speed must lie between 0.5 and 1.5"};
    }
    if (in.sampleRate <= 0) {
        return {"the audio has no sample rate"};
    }
    out.sampleRate = in.sampleRate;
    out.samples.clear();
    // Out of range and rate-less input are rejected first, so even an empty or unchanged clip
    // still needs a valid speed and sample rate.
    if (speed == 1.0 || in.samples.empty()) {
        out.samples = in.samples;
        return {};
    }
    // Reserves the expected length plus one block, e.g. 22050 samples at speed 0.5 gives 44100 +
    // 4096 = 48196.
    out.samples.reserve(static_cast<std::size_t>(static_cast<double>(in.samples.size()) / speed) + kBlock);
    return StretchSpeechInBlocks(in, speed, [&out](const std::int16_t* samples, std::size_t count) {
        out.samples.insert(out.samples.end(), samples, samples + count);
        return true;
    });
}

lectoria::import::MediaStatus StretchSpeechInBlocks(const import::PcmAudio& in, double speed, const Take& take)
{
    if (!(speed >= 0.5 && speed <= 1.5)) {
        return {"the speed must lie between 0.5 and 1.5"};
    }
    if (in.sampleRate <= 0) {
        return {"the audio has no sample rate"};
    }
    // Speed 1.0 skips the engine; take's answer is not needed because the whole clip goes in one
    // call.
    if (speed == 1.0 || in.samples.empty()) {
        if (!in.samples.empty()) {
            take(in.samples.data(), in.samples.size());
        }
        return {};
    }
    // Scales 16-bit samples to the engine's float range, e.g. -32768 becomes exactly -1.0.
    std::vector<float> input(in.samples.size());
    std::transform(in.samples.begin(), in.samples.end(), input.begin(),
                   [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0F; });

    // The finer engine keeps a voice's formants and onsets clean at the small ratios practice uses;
    // offline mode studies the whole sentence first, so the output has exactly the asked length.
    // The study is quick; the stretch itself hands its output over block by block.
    RubberBandStretcher stretcher(static_cast<std::size_t>(in.sampleRate), 1,
                                  RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
                                      RubberBandStretcher::OptionFormantPreserved,
                                  1.0 / speed, 1.0);
    // Offline mode must know the full length before studying so the output length matches input
    // length times 1/speed.
    stretcher.setExpectedInputDuration(input.size());
    stretcher.setMaxProcessSize(kBlock);
    // Every sample is studied before any is processed; the last block is flagged final so the
    // study is complete.
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        const float* block = input.data() + at;
        const std::size_t count = std::min(kBlock, input.size() - at);
        stretcher.study(&block, count, at + count >= input.size());
    }
    std::vector<float> buffer;
    std::vector<std::int16_t> converted;
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        const float* block = input.data() + at;
        const std::size_t count = std::min(kBlock, input.size() - at);
        stretcher.process(&block, count, at + count >= input.size());
        // A take that wants no more stops the stretch with a fine status, leaving the rest
        // unprocessed.
        if (!Retrieve(stretcher, buffer, converted, take)) {
            return {};
        }
    }
    // After the final process call the engine can still hold output, so one more drain collects
    // the tail.
    Retrieve(stretcher, buffer, converted, take);
    return {};
}

} // namespace lectoria::platform
