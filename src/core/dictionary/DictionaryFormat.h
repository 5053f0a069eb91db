// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace lectoria::dictionary {

/// The layout of the dictionary file, shared by the tool that writes it and the look-up that reads
/// it: tables `entries` (key, word, phonetic, meaning, tags, oxford, collins, rank), `forms` (form,
/// lemma, kinds) and `about` (name, value; "format" holds this number).
inline constexpr int kFormatVersion = 1;

/// An exam word list ECDICT tags a word with, its code there, its bit in `entries.tags` and its
/// name as Chinese learners know it.
struct ExamTag
{
    std::string_view code;
    int bit;
    std::string_view name;
};

/// In the order the look-up names them: from school to study abroad.
inline constexpr ExamTag kExamTags[] = {
    {"zk", 1, "中考"},  {"gk", 2, "高考"},     {"cet4", 4, "四级"},   {"cet6", 8, "六级"},
    {"ky", 16, "考研"}, {"toefl", 32, "托福"}, {"ielts", 64, "雅思"}, {"gre", 128, "GRE"},
};

/// The key a word is kept under: ASCII letters lower-cased, every other byte as it is.
inline std::string FoldKey(std::string_view word)
{
    std::string key(word);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

} // namespace lectoria::dictionary
