// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordLight.h"

#include <cmath>

namespace lectoria::reading {

namespace {

// Stretches a recorded time by the speed, rounded to the nearest millisecond: at speed 0.5, 1000
// ms becomes 2000 ms; at 2, 1001 ms becomes 501, because 500.5 rounds away from zero.
std::int64_t Scaled(std::int64_t ms, double speed)
{
    return static_cast<std::int64_t>(std::llround(static_cast<double>(ms) / speed));
}

} // namespace

WordLight LitWordAt(const std::vector<library::WordTime>& words, std::int64_t elapsedMs, double speed)
{
    if (words.empty() || !(speed > 0) || !std::isfinite(speed)) {
        return {};
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].startMs < words[i - 1].startMs) {
            return {};
        }
    }
    const std::int64_t lastEnd = Scaled(words.back().endMs, speed);
    if (elapsedMs >= lastEnd) {
        return {};
    }
    if (elapsedMs < Scaled(words.front().startMs, speed)) {
        return {-1, Scaled(words.front().startMs, speed)};
    }
    // The last word that has started; words that start together give way to the later one.
    std::size_t lit = 0;
    // With starts 0, 500, 500, 900 at speed 1 and 600 ms elapsed, the loop stops at index 2 and
    // the next change is at 900.
    while (lit + 1 < words.size() && Scaled(words[lit + 1].startMs, speed) <= elapsedMs) {
        ++lit;
    }
    const std::int64_t next = lit + 1 < words.size() ? Scaled(words[lit + 1].startMs, speed) : lastEnd;
    return {static_cast<int>(lit), next};
}

} // namespace lectoria::reading
