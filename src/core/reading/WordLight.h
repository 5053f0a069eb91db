// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "library/WordTimings.h"

namespace lectoria::reading {

/// Which word of a sentence is lit while it is read, and when that next changes.
struct WordLight
{
    int word = -1;                ///< index into the sentence's words; -1 for none
    std::int64_t nextChangeMs = -1; ///< the elapsed time at which `word` next changes; -1 for never
};

/// The word lit `elapsedMs` after the sentence's sound began, read at `speed` times its pace (a
/// slowed reading's times stretch by 1 / speed): each word from its start until the next word
/// starts, none before the first word or after the last one ends. Times out of order, or a speed
/// that is not positive, light nothing.
WordLight LitWordAt(const std::vector<library::WordTime>& words, std::int64_t elapsedMs, double speed);

} // namespace lectoria::reading
