// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>

class QString;

namespace lectoria::dictionary {

/// What kind of text a click picked up, before the dictionary is asked.
enum class TextKind
{
    Word,       ///< English letters (with digits, apostrophes, hyphens inside)
    Number,     ///< digits, with separators or an ordinal or decade ending ("1,000", "3rd", "1990s")
    NotEnglish, ///< letters of another script, or symbols only
    Empty,      ///< blanks and punctuation only
};

/// The text with the punctuation around it taken off and every apostrophe made straight
/// ("“Don’t," → "Don't"); a trailing apostrophe of a plural possessive goes too ("farmers'").
std::string CleanClickedText(const std::string& text);

/// What kind of text `cleaned` (from CleanClickedText) is.
TextKind KindOfText(const std::string& cleaned);

/// The word around `position` (UTF-16 index) of `text`, as [start, end): letters and digits, and
/// apostrophes and hyphens between them. Empty (start == end) where no word is.
std::pair<int, int> WordSpanAt(const QString& text, int position);

} // namespace lectoria::dictionary
