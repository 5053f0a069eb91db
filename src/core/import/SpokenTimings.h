// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "import/MediaInterfaces.h"
#include "library/WordTimings.h"

namespace lectoria::import {

/// When each word of the title `title` sounds in its sentence file, from the words the
/// synthesizer reported for the spoken text: moved back by `cutMs` (the silence cut from the
/// speech's start) and kept within the file's `lengthMs`. Empty when the reported words do not pair
/// one for one with the title's (letters and digits compared, case ignored), so that a sentence is
/// never lit word by word at the wrong places.
std::vector<library::WordTime> TitleWordTimes(const std::vector<SpokenWord>& spoken, std::string_view title,
                                              std::int64_t cutMs, std::int64_t lengthMs);

} // namespace lectoria::import
