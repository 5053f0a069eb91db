// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "import/MediaInterfaces.h"

namespace lectoria::platform {

/// Plays `in` back at `speed` times its pace with its pitch kept (Rubber Band's offline engine, tuned
/// for speech), so a slowed sentence still sounds like the same voice. `speed` lies in 0.5 … 1.5;
/// at 1.0 the audio is copied as it is.
lectoria::import::MediaStatus StretchSpeech(const import::PcmAudio& in, double speed, import::PcmAudio& out);

/// The same stretch handed out block by block as the engine gives it, so the start can be played
/// while the rest is worked out; the blocks joined are what StretchSpeech gives. `take` returns
/// false to stop early (the status is then fine and the rest is not stretched).
lectoria::import::MediaStatus
StretchSpeechInBlocks(const import::PcmAudio& in, double speed,
                      const std::function<bool(const std::int16_t* samples, std::size_t count)>& take);

} // namespace lectoria::platform
