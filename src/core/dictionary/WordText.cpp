// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary/WordText.h"

#include <QRegularExpression>
#include <QString>

namespace lectoria::dictionary {

namespace {

// Treats the straight apostrophe, U+2019 and U+2018 quotation marks, the U+02BC modifier
// apostrophe, the prime U+2032 and the backtick alike.
bool IsApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02BC' || c == u'\u2032' || c == u'`';
}

bool IsHyphen(QChar c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// Nonspacing marks count, so a letter followed by a combining accent stays one word.
bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

} // namespace

std::string CleanClickedText(const std::string& text)
{
    QString word = QString::fromUtf8(text);
    for (QChar& c : word) {
        if (IsApostrophe(c)) {
            c = u'\'';
        } else if (IsHyphen(c)) {
            c = u'-';
        }
    }
    // Trimming runs after the mapping and stops at word characters, so "“Don’t," keeps its inner
    // apostrophe while a trailing one, as in "farmers'", falls away with the other punctuation.
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && !IsWordCharacter(word[start])) {
        ++start;
    }
    while (end > start && !IsWordCharacter(word[end - 1])) {
        --end;
    }
    return word.mid(start, end - start).toStdString();
}

TextKind KindOfText(const std::string& cleaned)
{
    const QString text = QString::fromUtf8(cleaned);
    if (text.isEmpty()) {
        return TextKind::Empty;
    }
    // Built once; it matches "1,000", "3rd", "1990s" and "90's" but not "1-2", which has no
    // letters and so falls through to NotEnglish.
    static const QRegularExpression number(QStringLiteral("^[0-9][0-9,.]*(st|nd|rd|th|s|'s)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (number.match(text).hasMatch()) {
        return TextKind::Number;
    }
    bool latin = false;
    for (const QChar c : text) {
        if (!c.isLetter()) {
            continue;
        }
        // One letter of another script makes the whole text NotEnglish, even among Latin ones.
        if (c.script() != QChar::Script_Latin) {
            return TextKind::NotEnglish;
        }
        latin = true;
    }
    return latin ? TextKind::Word : TextKind::NotEnglish;
}

std::pair<int, int> WordSpanAt(const QString& text, int position)
{
    const auto joins = [&text](qsizetype i) {
        // An apostrophe or hyphen belongs to the word when word characters stand on both sides.
        return i > 0 && i + 1 < text.size() && (IsApostrophe(text[i]) || IsHyphen(text[i])) &&
               IsWordCharacter(text[i - 1]) && IsWordCharacter(text[i + 1]);
    };
    const auto inWord = [&](qsizetype i) {
        return i >= 0 && i < text.size() && (IsWordCharacter(text[i]) || joins(i));
    };
    // For "don't stop" at position 5, the space, index 4 is in the word, so `at` becomes 4; the
    // scan back passes the apostrophe at 3, which has n and t beside it, and {0, 5} is returned.
    qsizetype at = position;
    if (!inWord(at) && inWord(at - 1)) {
        at = position - 1; // a click just past the last letter still means that word
    }
    if (!inWord(at)) {
        return {position, position};
    }
    qsizetype start = at;
    while (inWord(start - 1)) {
        --start;
    }
    qsizetype end = at + 1;
    while (inWord(end)) {
        ++end;
    }
    return {static_cast<int>(start), static_cast<int>(end)};
}

} // namespace lectoria::dictionary
