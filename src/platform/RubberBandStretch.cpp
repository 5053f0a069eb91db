// SPDX-License-Identifier: GPL-3.0-or-later
#include "RubberBandStretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <rubberband/RubberBandStretcher.h>

namespace lectoria::platform {

namespace {

using RubberBand::RubberBandStretcher;

// This is the largest block handed to study() or process(); setMaxProcessSize below promises the
// stretcher no call exceeds it.
constexpr std::size_t kBlock = 4096;

void Retrieve(RubberBandStretcher& stretcher, std::vector<float>& buffer, std::vector<float>& output)
{
    // The loop drains everything ready. A value of zero or less ends it, including the negative
    // value Rubber Band gives once all output has been retrieved.
    for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
        buffer.resize(static_cast<std::size_t>(available));
        float* channel = buffer.data();
        const std::size_t got = stretcher.retrieve(&channel, static_cast<std::size_t>(available));
        output.insert(output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
}

} // namespace

lectoria::import::MediaStatus StretchSpeech(const import::PcmAudio& in, double speed, import::PcmAudio& out)
{
    // The test is written negated so that a NaN speed fails too.
    if (!(speed >= 0.5 && speed <= 1.5)) {
        return {"the speed must lie between 0.5 and 1.5"};
    } // namespace lectoria::platform
    if (in.sampleRate <= 0) {
        return {"the audio has no sample rate"};
    }
    out.sampleRate = in.sampleRate;
    // The sample rate is already copied, so a pass-through returns complete audio.
    if (speed == 1.0 || in.samples.empty()) {
        out.samples = in.samples;
        return {};
    }
    std::vector<float> input(in.samples.size());
    // Samples are scaled into −1 … 1: −32768 becomes −1.0 and 16384 becomes 0.5.
    std::transform(in.samples.begin(), in.samples.end(), input.begin(),
                   [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0F; });

    // The finer engine keeps a voice's formants and onsets clean at the small ratios practice uses;
    // offline mode studies the whole sentence first, so the output has exactly the asked length.
    RubberBandStretcher stretcher(static_cast<std::size_t>(in.sampleRate), 1,
                                  RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
                                      RubberBandStretcher::OptionFormantPreserved,
                                  1.0 / speed, 1.0);
    // Offline mode must study the whole input before any process() call. The time ratio is
    // 1/speed: at 0.8 it is 1.25, so 8000 samples come out near 10000.
    stretcher.setExpectedInputDuration(input.size());
    stretcher.setMaxProcessSize(kBlock);
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        const float* block = input.data() + at;
        const std::size_t count = std::min(kBlock, input.size() - at);
        // Only the last block is flagged final. For 10000 samples the blocks are 4096, 4096 and
        // 1808, and the third one sets the flag.
        stretcher.study(&block, count, at + count >= input.size());
    }
    std::vector<float> output;
    // The reserve is the expected stretched length plus one block of slack.
    output.reserve(static_cast<std::size_t>(static_cast<double>(input.size()) / speed) + kBlock);
    std::vector<float> buffer;
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        const float* block = input.data() + at;
        const std::size_t count = std::min(kBlock, input.size() - at);
        stretcher.process(&block, count, at + count >= input.size());
        Retrieve(stretcher, buffer, output);
    }
    // This collects what the stretcher still holds after the final process() call.
    Retrieve(stretcher, buffer, output);

    out.samples.resize(output.size());
    std::transform(output.begin(), output.end(), out.samples.begin(), [](float sample) {
        // Clamping keeps the scaled value inside int16, so 1.0 becomes 32767 rather than
        // overflowing.
        const long value = std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F);
        return static_cast<std::int16_t>(value);
    });
    return {};
}

} // namespace lectoria::platform
