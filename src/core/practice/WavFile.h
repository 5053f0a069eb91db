// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include <QByteArray>

#include "import/MediaInterfaces.h"

namespace lectoria::practice {

/// Mono 16-bit PCM as a canonical RIFF WAVE file, which every media back end plays.
QByteArray WavBytes(const import::PcmAudio& audio);

/// The 44 bytes that come before `samples` mono 16-bit samples in such a file, for audio that is
/// written out as it is made.
QByteArray WavHeader(int sampleRate, std::size_t samples);

} // namespace lectoria::practice
