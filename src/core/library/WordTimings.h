// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lectoria::library {

/// The file in a lesson folder that says when each word of its spoken sentences starts and ends.
/// Lessons made from text by a synthesiser that reports its timings have one; others do not.
///
/// It is UTF-8 text. The first line is the format's name and version; every other line is one
/// word of one sentence file, in reading order, as five tab-separated fields:
///
///     Lectoria word timings 1
///     01 Good morning.sau<TAB>5225<TAB>Good<TAB>52<TAB>318
///     01 Good morning.sau<TAB>5225<TAB>morning<TAB>318<TAB>790
///
/// the sentence's file name, the size of that file in bytes when the timings were made, the word
/// as the title writes it (see SentenceWords), and its start and end in milliseconds from the
/// start of the file's sound. A file whose size no longer matches, or whose words are not its
/// title's, has been replaced or renamed since, and its timings are not used.
inline constexpr std::string_view kWordTimingsFileName = "word-timings.lectoria";
inline constexpr std::string_view kWordTimingsHeader = "Lectoria word timings 1";

/// One word of a sentence and when it sounds.
struct WordTime
{
    std::string word;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;

    bool operator==(const WordTime&) const = default;
};

/// The timings of one sentence file.
struct SentenceTimings
{
    std::string fileName;         ///< "01 Good morning.sau"
    std::uint64_t audioBytes = 0; ///< the file's size when the timings were made
    std::vector<WordTime> words;

    bool operator==(const SentenceTimings&) const = default;
};

/// The words of a sentence as its title writes them, for timings and highlighting: the text after
/// the number, split at blanks, each without the punctuation at its two ends. A contraction
/// ("don't", "Ming's") or a hyphenated word stays one word; a stand-alone dash or quote is none.
std::vector<std::string> SentenceWords(std::string_view title);

/// Where each of `SentenceWords(title)` stands in `SentenceText(title)`: byte offset and length,
/// in order, so that a pane showing the text can mark one of them.
struct WordSpan
{
    std::size_t offset = 0;
    std::size_t length = 0;

    bool operator==(const WordSpan&) const = default;
};
std::vector<WordSpan> SentenceWordSpans(std::string_view title);

/// Whether `words` fit the title `title` and are in order: the same words, each ending no earlier
/// than it starts and starting no earlier than the one before started.
bool TimingsFitTitle(const std::vector<WordTime>& words, std::string_view title);

/// The file's text for `sentences`, in their order. A sentence whose file name holds a tab or a
/// line break cannot be written and is left out.
std::string FormatWordTimings(const std::vector<SentenceTimings>& sentences);

/// The sentences of a timings file's text; nothing when it is not one (wrong header, a line
/// that does not parse, a word of a file split from the rest of that file's lines).
std::optional<std::vector<SentenceTimings>> ParseWordTimings(std::string_view text);

/// The timings of the lesson at `lessonPath` that still fit its files, by file name: those whose
/// file is there with the recorded size and whose words are its title's, in order. Empty when the
/// lesson has no timings file, or it cannot be read or is damaged: the lesson then reads as any
/// other.
std::map<std::string, std::vector<WordTime>> LoadWordTimings(const std::string& lessonPath);

} // namespace lectoria::library
