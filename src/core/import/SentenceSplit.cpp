// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/SentenceSplit.h"

#include <algorithm>
#include <array>

namespace lectoria::import {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only ASCII letters count, so the bytes of a UTF-8 character such as 'é' are never letters, and
// the word WordBefore collects stops at them.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsTerminal(char c)
{
    return c == '.' || c == '!' || c == '?';
}

bool IsCloser(char c)
{
    return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}';
}

bool IsOpener(char c)
{
    return c == '"' || c == '\'' || c == '(' || c == '[' || c == '{';
}

// Lowers ASCII letters only; it is used so that "Dr", "DR" and "dr" all match the lower-case list
// in IsAbbreviation.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Words that a full stop follows without ending the sentence.
bool IsAbbreviation(std::string_view word)
{
    static const std::array<std::string_view, 22> words = {
        "mr", "mrs", "ms",  "dr",     "prof", "sr",  "jr",  "st",   "mt",  "vs", "etc",
        "no", "fig", "vol", "approx", "dept", "gen", "gov", "capt", "col", "lt", "sgt",
    };
    // The whole word must match a list entry: "Mrs" matches, while "Mrss" and "Mr.s" do not.
    const std::string lower = Lower(word);
    return std::find(words.begin(), words.end(), lower) != words.end();
}

// The word (letters and inner dots) that ends just before position `dot`.
std::string_view WordBefore(std::string_view text, std::size_t dot)
{
    // Walks back over letters and dots from just before the dot: in "in the U.S. Army", with `dot`
    // at the second '.', the result is "U.S".
    std::size_t start = dot;
    while (start > 0 && (IsLetter(text[start - 1]) || text[start - 1] == '.')) {
        --start;
    }
    return text.substr(start, dot - start);
}

// "U.S", "e.g", "a.m": single letters joined by dots, or one single letter.
bool IsInitialism(std::string_view word)
{
    if (word.empty()) {
        return false;
    }
    // Even places must hold letters and odd places dots: "e.g" and "U.S" pass, a single "A"
    // passes, and "Mr" fails because 'r' sits where a dot belongs.
    for (std::size_t i = 0; i < word.size(); ++i) {
        const bool letterPlace = i % 2 == 0;
        if (letterPlace != IsLetter(word[i]) || (!letterPlace && word[i] != '.')) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos) {
        return std::string();
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1));
}

// Each piece is cleaned before it is kept, which also trims the blanks it starts with; a piece
// left empty, such as the blanks after the last sentence, is dropped.
void Push(std::vector<std::string>& sentences, std::string_view piece)
{
    std::string text = CleanSentenceText(piece);
    if (!text.empty()) {
        sentences.push_back(std::move(text));
    }
}

// Splits one paragraph (no blank lines inside).
void SplitParagraph(std::string_view text, std::vector<std::string>& sentences)
{
    // `start` is the first byte of the sentence being gathered and `brackets` counts openers not
    // yet closed. `inQuote` flips on each straight double quote; apostrophes are not tracked, so
    // "don't" opens nothing.
    std::size_t start = 0;
    int brackets = 0;
    bool inQuote = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[' || c == '{') {
            ++brackets;
        } else if ((c == ')' || c == ']' || c == '}') && brackets > 0) {
            --brackets;
        } else if (c == '"') {
            inQuote = !inQuote;
        }
        if (!IsTerminal(c)) {
            continue;
        }
        // A run of terminals such as "?!" or "..." is taken as one ending, and the scan resumes
        // after it.
        std::size_t end = i + 1;
        while (end < text.size() && IsTerminal(text[end])) {
            ++end;
        }
        // Closing quotes and brackets stay with the sentence they close.
        while (end < text.size() && IsCloser(text[end])) {
            // Quotes and brackets closed right after the terminal are closed here, so that `He
            // said "Stop." Then` can still end after the quote. A single quote changes neither
            // count.
            if (text[end] == '"') {
                inQuote = false;
            } else if (text[end] != '\'' && brackets > 0) {
                --brackets;
            }
            ++end;
        }
        // Inside an open quote or bracket nothing ends; the scan moves past the terminals and
        // closers just read.
        if (brackets > 0 || inQuote) {
            i = end - 1;
            continue;
        }
        // A terminal directly followed by a non-blank, as in "3.5" or "a.m", never ends a
        // sentence.
        if (end < text.size() && !IsBlank(text[end])) {
            i = end - 1;
            continue;
        }
        // Skips the blanks to the next word; when the paragraph ends there, the sentence ends
        // without further checks.
        std::size_t next = end;
        while (next < text.size() && IsBlank(text[next])) {
            ++next;
        }
        if (next < text.size()) {
            std::size_t first = next;
            while (first < text.size() && IsOpener(text[first])) {
                ++first;
            }
            // Openers are skipped so that `"Hello` and `(Then` start a sentence by their first
            // letter or digit. A lower-case word after the terminal keeps the sentence going.
            const bool startsSentence = first < text.size() && (IsUpper(text[first]) || IsDigit(text[first]));
            bool keep = !startsSentence;
            // Only a single '.' can belong to an abbreviation: "Dr. Smith came." stays one
            // sentence although "Smith" is capitalised, while "etc..." is not looked up.
            if (c == '.' && end == i + 1) {
                const std::string_view word = WordBefore(text, i);
                keep = keep || IsAbbreviation(word) || IsInitialism(word);
            }
            if (keep) {
                i = end - 1;
                continue;
            }
        }
        // The piece holds the terminals and closers but not the blanks after them; those begin the
        // next piece, and Push trims them away.
        Push(sentences, text.substr(start, end - start));
        start = end;
        i = end - 1;
    }
    // The rest after the last ending becomes a sentence even without a terminal; an empty rest is
    // dropped by Push.
    Push(sentences, text.substr(start));
}

// Whether a line ends a sentence: terminal punctuation, possibly followed by closers.
bool EndsWithTerminal(std::string_view line)
{
    // Closers at the end are skipped first, so `He said "Stop."` counts as ending in '.'.
    std::size_t end = line.size();
    while (end > 0 && IsCloser(line[end - 1])) {
        --end;
    }
    return end > 0 && IsTerminal(line[end - 1]);
}

} // namespace

// Each line is cleaned and then joined with '\n', which SplitParagraph treats as a blank, so "ends
// here." at the end of one line and "Next" at the start of the next can still be split.
std::vector<std::string> SplitSentences(std::string_view text)
{
    std::vector<std::string> sentences;
    std::string paragraph;
    for (const std::string& line : SplitLines(text)) {
        if (Trimmed(line).empty()) {
            // Several blank lines in a row leave an empty paragraph, which yields no sentence.
            SplitParagraph(paragraph, sentences);
            paragraph.clear();
        } else {
            // Typographic quotes become ASCII first, so that they keep quotations together.
            paragraph += CleanSentenceText(line);
            paragraph += '\n';
        }
    }
    SplitParagraph(paragraph, sentences);
    return sentences;
}

bool IsOneSentencePerLine(const std::vector<std::string>& englishLines)
{
    // Lines that are empty after cleaning are not counted. `whole` counts lines that split into
    // exactly one sentence ending in a terminal, and the test needs more than half: with 4 lines,
    // 2 whole lines give 4 > 4, false, and 3 give 6 > 4, true.
    std::size_t lines = 0;
    std::size_t whole = 0;
    for (const std::string& line : englishLines) {
        const std::string trimmed = CleanSentenceText(line);
        if (trimmed.empty()) {
            continue;
        }
        ++lines;
        std::vector<std::string> sentences;
        SplitParagraph(trimmed, sentences);
        whole += sentences.size() == 1 && EndsWithTerminal(trimmed);
    }
    return lines >= 2 && whole * 2 > lines;
}

std::vector<SentenceWithNote> SentencesOfText(std::string_view text)
{
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<std::string> english;
    for (const std::string& line : lines) {
        if (!HasCjk(line)) {
            english.push_back(line);
        }
    }
    // The layout is judged from the English lines alone, so the Chinese note lines do not sway it.
    const bool perLine = IsOneSentencePerLine(english);
    std::vector<SentenceWithNote> result;
    std::string paragraph;
    const auto flush = [&]() {
        for (std::string& sentence : SplitSentences(paragraph)) {
            result.push_back(SentenceWithNote{std::move(sentence), std::string()});
        }
        paragraph.clear();
    };
    for (const std::string& line : lines) {
        if (HasCjk(line)) {
            // Running text gathered so far is split first, so the note goes to the last sentence
            // before this line. A Chinese line before any sentence is dropped, and several note
            // lines in a row are joined with spaces.
            flush();
            const std::string note = Trimmed(line);
            if (!result.empty()) {
                std::string& to = result.back().note;
                to += to.empty() ? note : " " + note;
            }
        } else if (perLine) {
            // One line is one sentence here, with no splitting inside it.
            std::string sentence = CleanSentenceText(line);
            if (!sentence.empty()) {
                result.push_back(SentenceWithNote{std::move(sentence), std::string()});
            }
        } else {
            paragraph += line;
            paragraph += '\n';
        }
    }
    flush();
    return result;
}

} // namespace lectoria::import
