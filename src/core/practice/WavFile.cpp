// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/WavFile.h"

#include <cstdint>

namespace lectoria::practice {

namespace {

// Appends the lowest `size` bytes of `value`, least significant first, as RIFF stores numbers:
// 0x1234 with size 2 appends 0x34, then 0x12.
void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

} // namespace

QByteArray WavHeader(int sampleRate, std::size_t samples)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples * sizeof(std::int16_t));
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    QByteArray bytes;
    bytes.reserve(44);
    bytes.append("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // sample data, so 1000 samples give 36 + 2000 = 2036.
    AppendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes.append("WAVEfmt ", 8);
    AppendLittleEndian(bytes, 16, 4); // size of the format chunk
    AppendLittleEndian(bytes, 1, 2);  // integer PCM
    AppendLittleEndian(bytes, 1, 2);  // one channel
    AppendLittleEndian(bytes, rate, 4);
    // Mono 16-bit frames take two bytes each, so 16000 Hz gives 32000 bytes per second.
    AppendLittleEndian(bytes, rate * 2, 4); // bytes per second
    AppendLittleEndian(bytes, 2, 2);        // bytes per frame
    AppendLittleEndian(bytes, 16, 2);       // bits per sample
    bytes.append("data", 4);
    AppendLittleEndian(bytes, dataBytes, 4);
    return bytes;
}

QByteArray WavBytes(const import::PcmAudio& audio)
{
    QByteArray bytes = WavHeader(audio.sampleRate, audio.samples.size());
    // Room for the whole file at once, so appending each sample never reallocates.
    bytes.reserve(static_cast<qsizetype>(44 + audio.samples.size() * sizeof(std::int16_t)));
    for (const std::int16_t sample : audio.samples) {
        // The unsigned cast keeps the two's-complement bits, so -1 is written as FF FF.
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

} // namespace lectoria::practice
