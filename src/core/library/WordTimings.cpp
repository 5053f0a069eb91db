// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordTimings.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "Library.h"
#include "RegularFiles.h"

namespace lectoria::library {

namespace {

/// The most a timings file may hold: a long lesson of 999 sentences of 40 words is about 2 MB.
constexpr std::int64_t kMaxTimingsFileBytes = 16 << 20;

/// The length of the UTF-8 sequence `text` starts with at `at`, and its code point; a byte that
/// starts no valid sequence counts alone, as U+FFFD.
std::size_t CodePointAt(std::string_view text, std::size_t at, char32_t& point)
{
    // The caller must pass `at` below `text.size()`. `point` is preset to U+FFFD, so every early
    // return of 1 reports the replacement character.
    const auto byte = static_cast<unsigned char>(text[at]);
    point = 0xFFFD;
    if (byte < 0x80) {
        point = byte;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above start no valid UTF-8 sequence and fall through to
    // the one-byte case, as do stray continuation bytes 0x80 to 0xBF.
    if (byte >= 0xC2 && byte < 0xE0) {
        length = 2;
        value = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte < 0xF0) {
        length = 3;
        value = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte < 0xF5) {
        length = 4;
        value = byte & 0x07u;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts its lead byte alone, so a caller stepping
    // by the returned length always moves forward.
    if (at + length > text.size()) {
        return 1;
    }
    // Each following byte must have the form 10xxxxxx and adds its low six bits. For "é" (C3 A9),
    // 0x03 becomes (0x03 << 6) | 0x29 = 0xE9.
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u) {
            return 1;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    point = value;
    return length;
}

/// Punctuation that may stand around a word as written: ASCII's, the typographic quotes, dashes
/// and ellipsis, guillemets, and the full-width and CJK marks a title typed with a Chinese input
/// method may carry.
bool IsPunctuation(char32_t point)
{
    // In ASCII, every visible character that is not a letter or digit counts, so an apostrophe or
    // hyphen inside a word is kept only because Trimmed strips the two ends alone.
    if (point < 0x80) {
        const bool letterOrDigit = (point >= '0' && point <= '9') || (point >= 'A' && point <= 'Z') ||
                                   (point >= 'a' && point <= 'z');
        return !letterOrDigit && point > ' ';
    }
    // Besides the listed marks, this takes the full-width forms of ASCII punctuation and skips the
    // full-width digits and letters that lie between these ranges.
    return (point >= 0x2010 && point <= 0x2027) || point == 0x00AB || point == 0x00BB || point == 0x00A1 ||
           point == 0x00BF || (point >= 0x3000 && point <= 0x303F) || (point >= 0xFF01 && point <= 0xFF0F) ||
           (point >= 0xFF1A && point <= 0xFF20) || (point >= 0xFF3B && point <= 0xFF40) ||
           (point >= 0xFF5B && point <= 0xFF65);
}

std::string_view Trimmed(std::string_view word)
{
    // Leading marks go one code point at a time; trailing ones are found by walking forward, as
    // UTF-8 cannot be read backwards without care.
    std::size_t first = 0;
    while (first < word.size()) {
        char32_t point = 0;
        const std::size_t length = CodePointAt(word, first, point);
        if (!IsPunctuation(point)) {
            break;
        }
        first += length;
    }
    std::size_t end = first;
    // `end` stays just past the last non-punctuation code point. For "«Hi!»", `first` skips the
    // two-byte « to 2, `end` becomes 4 after 'i', and the result is "Hi". A word made only of
    // punctuation leaves `end == first`, which gives an empty view.
    for (std::size_t at = first; at < word.size();) {
        char32_t point = 0;
        const std::size_t length = CodePointAt(word, at, point);
        at += length;
        if (!IsPunctuation(point)) {
            end = at;
        }
    }
    return word.substr(first, end - first);
}

bool ParseNumber(std::string_view field, std::int64_t& value)
{
    // A leading sign is refused, so every parsed value is non-negative and the later cast of the
    // size to unsigned keeps its value. Trailing text ("12a") or overflow also fails.
    if (field.empty() || field.front() == '-' || field.front() == '+') {
        return false;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

bool Unwritable(std::string_view text)
{
    // A tab or line break inside a field would break the one-line, five-field layout of the file.
    return text.find_first_of("\t\r\n") != std::string_view::npos;
}

} // namespace

std::vector<WordSpan> SentenceWordSpans(std::string_view title)
{
    const std::string text = SentenceText(title);
    std::vector<WordSpan> spans;
    std::size_t at = 0;
    while (at < text.size()) {
        // The blanks include form feed and vertical tab, so any of them splits words.
        const std::size_t start = text.find_first_not_of(" \t\r\n\f\v", at);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = text.find_first_of(" \t\r\n\f\v", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view blankFree = std::string_view(text).substr(start, end - start);
        const std::string_view word = Trimmed(blankFree);
        if (!word.empty()) {
            // The offset is the start of the blank-free run plus how far Trimmed moved into it.
            // Both views point into `text`, so the difference is valid. For "  «Hi!»" this gives 2
            // + 2 = 4, with length 2.
            spans.push_back({start + static_cast<std::size_t>(word.data() - blankFree.data()), word.size()});
        }
        at = end;
    }
    return spans;
}

std::vector<std::string> SentenceWords(std::string_view title)
{
    const std::string text = SentenceText(title);
    std::vector<std::string> words;
    // The spans index into `text`, which is the same SentenceText result the spans were measured
    // on.
    for (const WordSpan& span : SentenceWordSpans(title)) {
        words.push_back(text.substr(span.offset, span.length));
    }
    return words;
}

bool TimingsFitTitle(const std::vector<WordTime>& words, std::string_view title)
{
    const std::vector<std::string> expected = SentenceWords(title);
    // An empty list never fits, even a title with no words, so a sentence without timings is not
    // stored as fitting.
    if (expected.size() != words.size() || words.empty()) {
        return false;
    }
    std::int64_t previousStart = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const WordTime& word = words[i];
        // Equal starts are allowed, and so is a word that ends where it starts. Only a start
        // earlier than the one before, or an end before the word's own start, is refused.
        if (word.word != expected[i] || word.startMs < previousStart || word.endMs < word.startMs) {
            return false;
        }
        previousStart = word.startMs;
    }
    return true;
}

std::string FormatWordTimings(const std::vector<SentenceTimings>& sentences)
{
    // The header is always written, so an empty input gives a header-only text, which
    // ParseWordTimings reads back as no sentences.
    std::string text(kWordTimingsHeader);
    text += '\n';
    for (const SentenceTimings& sentence : sentences) {
        // Such entries are left out, not escaped. A dropped word then leaves its sentence short,
        // so TimingsFitTitle refuses that sentence on load.
        if (Unwritable(sentence.fileName)) {
            continue;
        }
        for (const WordTime& word : sentence.words) {
            if (Unwritable(word.word)) {
                continue;
            }
            // The size is repeated on each word's line, and the parser requires it to be the same
            // on every line of one file.
            text += sentence.fileName + '\t' + std::to_string(sentence.audioBytes) + '\t' + word.word + '\t' +
                    std::to_string(word.startMs) + '\t' + std::to_string(word.endMs) + '\n';
        }
    }
    return text;
}

std::optional<std::vector<SentenceTimings>> ParseWordTimings(std::string_view text)
{
    std::vector<SentenceTimings> sentences;
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The first line, even an empty one, must be the header. Empty text never enters the loop
        // and fails the header check after it.
        if (header) {
            if (line != kWordTimingsHeader) {
                return std::nullopt;
            }
            header = false;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string_view> fields;
        // Splitting stops at six fields, so a line with extra tabs fails the count check below
        // without being split further.
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos || fields.size() > 5) {
                break;
            }
            from = tab + 1;
        }
        std::int64_t bytes = 0;
        WordTime word;
        if (fields.size() != 5 || fields[0].empty() || fields[2].empty() || !ParseNumber(fields[1], bytes) ||
            !ParseNumber(fields[3], word.startMs) || !ParseNumber(fields[4], word.endMs)) {
            return std::nullopt;
        }
        word.word = std::string(fields[2]);
        // The lines of one file must be consecutive. A name that returns after another file's
        // lines (a, a, b, a) rejects the whole text.
        if (sentences.empty() || sentences.back().fileName != fields[0]) {
            for (const SentenceTimings& earlier : sentences) {
                if (earlier.fileName == fields[0]) {
                    return std::nullopt;
                }
            }
            sentences.push_back({std::string(fields[0]), static_cast<std::uint64_t>(bytes), {}});
        } else if (sentences.back().audioBytes != static_cast<std::uint64_t>(bytes)) {
            return std::nullopt;
        }
        sentences.back().words.push_back(std::move(word));
    }
    if (header) {
        return std::nullopt;
    }
    return sentences;
}

std::map<std::string, std::vector<WordTime>> LoadWordTimings(const std::string& lessonPath)
{
    std::map<std::string, std::vector<WordTime>> fitting;
    std::string folder = lessonPath;
    if (!folder.empty() && folder.back() != kPathSeparator) {
        folder += kPathSeparator;
    }
    const std::string file = folder + std::string(kWordTimingsFileName);
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, gives an empty map and no error.
    if (!std::filesystem::exists(std::filesystem::path(file), error)) {
        return fitting;
    }
    std::string bytes;
    if (!ReadRegularFile(file, kMaxTimingsFileBytes, bytes).ok()) {
        return fitting;
    }
    const std::optional<std::vector<SentenceTimings>> sentences = ParseWordTimings(bytes);
    if (!sentences) {
        return fitting;
    }
    constexpr std::string_view kAudioSuffix = ".sau";
    for (const SentenceTimings& sentence : *sentences) {
        const std::string& name = sentence.fileName;
        // Only a name ending in ".sau" with something before the suffix, and with no separator in
        // it, is used, so the size looked up is always of a file directly in the lesson folder.
        if (name.size() <= kAudioSuffix.size() || name.compare(name.size() - kAudioSuffix.size(), kAudioSuffix.size(),
                                                               kAudioSuffix) != 0 ||
            name.find('/') != std::string::npos || name.find(kPathSeparator) != std::string::npos) {
            continue;
        }
        // A missing file or a changed size skips the sentence. The shared error code is cleared so
        // the next entry starts clean.
        const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(folder + name), error);
        if (error || size != sentence.audioBytes) {
            error.clear();
            continue;
        }
        const std::string title = FileNameToTitle(name.substr(0, name.size() - kAudioSuffix.size()));
        if (TimingsFitTitle(sentence.words, title)) {
            // The parser already refuses a repeated file name, so `emplace` never meets an
            // existing key here.
            fitting.emplace(name, sentence.words);
        }
    }
    return fitting;
}

} // namespace lectoria::library
