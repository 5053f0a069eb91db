// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/SentenceFileNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "library/Library.h"

namespace lectoria::import {

namespace {

// The extension's length is taken from the byte limit, so that title plus extension stays within
// kMaxFileNameBytes.
constexpr std::string_view kSentenceExtension = ".sau";

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character, then drops trailing blanks.
std::string CutToBytes(std::string text, std::size_t bytes)
{
    if (text.size() > bytes) {
        std::size_t cut = bytes;
        // The loop steps back over UTF-8 continuation bytes (10xxxxxx), so the cut lands on the
        // start of a character. For example, "café" (5 bytes) cut to 4 finds a continuation byte
        // at 4 and keeps "caf".
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string SafeNamePart(std::string_view text, bool forFolder)
{
    std::string out;
    bool blank = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::string_view replacement(&c, 1);
        switch (c) {
        case '"':
            replacement = "'";
            break;
        case '/':
        case '\\':
        case '|':
        case ':':
            replacement = "-";
            break;
        case '<':
            replacement = "(";
            break;
        case '>':
            replacement = ")";
            break;
        case '*':
        case '^':
            replacement = {};
            break;
        case '.':
        case '?':
            if (forFolder) {
                replacement = {};
            }
            break;
        default:
            break;
        }
        // Spaces and tabs mark a pending blank; other control bytes are just dropped. A blank is
        // written as one space, and only before the next kept character, so leading and trailing
        // blanks and runs of blanks vanish. For example, "  What?  Now" gives "What? Now", or
        // "What Now" for a folder.
        if (byte < 0x20 || byte == 0x7F || c == ' ') {
            blank = blank || c == ' ' || c == '\t';
            continue;
        }
        if (replacement.empty()) {
            continue;
        }
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += replacement;
    }
    // Windows drops trailing dots and blanks from names.
    while (!out.empty() && (out.back() == '.' || out.back() == ' ') && forFolder) {
        out.pop_back();
    }
    return out;
}

std::vector<std::string> SentenceTitles(const std::vector<std::string>& sentences)
{
    // As wide as the last number, at least two digits, so that the names list in reading order.
    const std::size_t width = std::max<std::size_t>(2, std::to_string(sentences.size()).size());
    std::vector<std::string> titles;
    titles.reserve(sentences.size());
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        std::string number = std::to_string(i + 1);
        number.insert(0, width - number.size(), '0');
        const std::string text = SafeNamePart(sentences[i]);
        // A sentence whose cleaned text is empty is titled by its number alone.
        const std::string title = text.empty() ? number : number + " " + text;
        titles.push_back(CutToBytes(title, kMaxFileNameBytes - kSentenceExtension.size()));
    }
    return titles;
}

std::string SentenceFileName(std::string_view title)
{
    return library::TitleToFileName(title) + std::string(kSentenceExtension);
}

std::string LessonFolderName(std::string_view number, std::string_view title)
{
    const std::string safe = SafeNamePart(title, true);
    // Temporary siblings add a suffix of a few bytes; room is kept for it.
    return CutToBytes("Lesson " + std::string(number) + (safe.empty() ? std::string() : " " + safe),
                      kMaxFileNameBytes - 32);
}

std::string NextLessonNumber(const std::vector<std::string>& lessonFolders)
{
    int highest = 0;
    constexpr std::string_view prefix = "Lesson ";
    for (const std::string& folder : lessonFolders) {
        // The prefix "Lesson " is matched without regard to case, and at least one character must
        // follow it.
        const bool hasPrefix =
            folder.size() > prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), folder.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
        if (!hasPrefix) {
            continue;
        }
        int number = 0;
        // Leading digits are read and capped at 99999999; a folder with no digits after the prefix
        // counts as 0.
        for (std::size_t i = prefix.size(); i < folder.size() && folder[i] >= '0' && folder[i] <= '9'; ++i) {
            number = std::min(number * 10 + (folder[i] - '0'), 99999999);
        }
        highest = std::max(highest, number);
    }
    char text[16];
    // The next number is padded to three digits. For example, folders "Lesson 007 Hi" and "lesson
    // 12" give "013", and no folders give "001".
    std::snprintf(text, sizeof text, "%03d", highest + 1);
    return text;
}

} // namespace lectoria::import
