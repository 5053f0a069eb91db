// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpokenTimings.h"

#include <algorithm>
#include <string>

namespace lectoria::import {

namespace {

/// The ASCII letters and digits of `word`, lower-cased: what a synthesizer and a title agree on
/// however each splits off quotes, dollar signs and other marks.
std::string Core(std::string_view word)
{
    std::string core;
    for (const char c : word) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            core += c;
        } else if (c >= 'A' && c <= 'Z') {
            core += static_cast<char>(c - 'A' + 'a');
        }
    }
    return core;
}

} // namespace

std::vector<library::WordTime> TitleWordTimes(const std::vector<SpokenWord>& spoken, std::string_view title,
                                              std::int64_t cutMs, std::int64_t lengthMs)
{
    const std::vector<std::string> words = library::SentenceWords(title);
    if (words.empty() || words.size() != spoken.size() || lengthMs <= 0) {
        return {};
    }
    std::vector<library::WordTime> times;
    times.reserve(words.size());
    std::int64_t previousStart = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (Core(words[i]) != Core(spoken[i].text)) {
            return {};
        }
        library::WordTime time;
        time.word = words[i];
        time.startMs = std::clamp<std::int64_t>(spoken[i].startMs - cutMs, previousStart, lengthMs);
        time.endMs = std::clamp<std::int64_t>(spoken[i].endMs - cutMs, time.startMs, lengthMs);
        previousStart = time.startMs;
        times.push_back(std::move(time));
    }
    return times;
}

} // namespace lectoria::import
