// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary/Dictionary.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <sqlite3.h>

#include "dictionary/DictionaryFormat.h"
#include "dictionary/WordText.h"
#include "library/UserLibrary.h"

namespace lectoria::dictionary {

namespace {

// A NULL column reads as an empty string.
std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string() : std::string(text);
}

// Empty lines are dropped, so "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

/// A contraction's second part: what it is short for, and how to say so.
struct Contraction
{
    // The ending is matched against the folded key; it is also what the second part shows as
    // written.
    std::string_view ending;
    std::string_view fullWord;
    std::string_view note;
};

// Only the first ending that matches is used.
constexpr Contraction kContractions[] = {
    {"n't", "not", "n't 是 not 的缩写"},   {"'re", "are", "'re 是 are 的缩写"},
    {"'ve", "have", "'ve 是 have 的缩写"}, {"'ll", "will", "'ll 是 will 或 shall 的缩写"},
    {"'m", "am", "'m 是 am 的缩写"},       {"'d", "would", "'d 是 would 或 had 的缩写"},
};

// Words after which "'s" stands for "is" or "has" rather than a possessive.
constexpr std::string_view kIsHasBefore[] = {
    "it",         "he",     "she",      "that",    "there",     "here",    "what",     "where",
    "who",        "how",    "when",     "why",     "this",      "one",     "everyone", "everybody",
    "everything", "nobody", "somebody", "someone", "something", "nothing",
};

// The base of a "n't" contraction whose written stem is not the verb itself.
std::string NegatedVerb(const std::string& stem)
{
    // The stem is folded so that "Won't" matches too. Any other stem, such as "do" from "don't" or
    // "is" from "isn't", is returned as written.
    const std::string key = FoldKey(stem);
    if (key == "wo") {
        return "will";
    }
    if (key == "ca") {
        return "can";
    }
    if (key == "sha") {
        return "shall";
    }
    if (key == "ai") {
        return "be";
    }
    return stem;
}

} // namespace

// The checks run in a fixed order: file exists, opens read-only, passes quick_check, has the
// expected format, and its statements prepare. Only the first failure is reported. From the moment
// the unique_ptr holds the handle, returning nullptr closes it through the destructor.
std::unique_ptr<Dictionary> Dictionary::Open(const std::string& path, OpenFailure& failure)
{
    failure = {};
    failure.path = path;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) {
        failure.reason = OpenFailure::Reason::Missing;
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        failure.reason = OpenFailure::Reason::Unreadable;
        // SQLite may hand back a handle even when the open fails, so it is closed here. A null
        // handle means none could be allocated.
        failure.detail = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<Dictionary> dictionary(new Dictionary(db));
    // A file cut short or overwritten shows here, once, rather than as odd answers later.
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    // If the check cannot even run, the error message becomes the verdict, which is never "ok".
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        verdict = Column(check, 0);
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    if (verdict != "ok") {
        // File-access errors count as unreadable. Anything else, including quick_check reporting
        // problems, counts as damaged.
        failure.reason = sqlite3_errcode(db) == SQLITE_CANTOPEN || sqlite3_errcode(db) == SQLITE_IOERR
                             ? OpenFailure::Reason::Unreadable
                             : OpenFailure::Reason::Damaged;
        failure.detail = verdict;
        return nullptr;
    }
    sqlite3_stmt* format = nullptr;
    int version = 0;
    // A missing about table or a non-numeric value leaves version at 0. That is reported as having
    // no dictionary tables.
    if (sqlite3_prepare_v2(db, "SELECT value FROM about WHERE name = 'format'", -1, &format, nullptr) == SQLITE_OK &&
        sqlite3_step(format) == SQLITE_ROW) {
        version = std::atoi(Column(format, 0).c_str());
    }
    sqlite3_finalize(format);
    // The statements are prepared only when the version matches.
    if (version != kFormatVersion || !dictionary->Prepare()) {
        failure.reason = OpenFailure::Reason::WrongFormat;
        failure.detail = version == 0 ? "no dictionary tables" : "format " + std::to_string(version);
        return nullptr;
    }
    return dictionary;
}

Dictionary::~Dictionary()
{
    sqlite3_finalize(m_entry);
    sqlite3_finalize(m_forms);
    sqlite3_close(m_db);
}

// In m_forms, lemmas with a rank come first, lowest rank first, and unranked ones (rank 0) come
// last. LookUpWord relies on the front being the most frequent lemma. The join drops forms whose
// lemma has no entry.
bool Dictionary::Prepare()
{
    return sqlite3_prepare_v2(m_db,
                              "SELECT word, phonetic, meaning, tags, rank, oxford, collins FROM entries WHERE key = ?1",
                              -1, &m_entry, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db,
                              "SELECT forms.lemma, forms.kinds FROM forms JOIN entries ON entries.key = forms.lemma "
                              "WHERE forms.form = ?1 ORDER BY entries.rank = 0, entries.rank",
                              -1, &m_forms, nullptr) == SQLITE_OK;
}

// Folds the word itself. Only the first matching row is read. When no row matches, the entry is
// left untouched. m_entry is shared with IsStandalone, so each call resets the other's pending
// row.
bool Dictionary::FindExact(const std::string& word, Entry& entry)
{
    const std::string key = FoldKey(word);
    sqlite3_reset(m_entry);
    sqlite3_bind_text(m_entry, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(m_entry) != SQLITE_ROW) {
        return false;
    }
    entry.headword = Column(m_entry, 0);
    entry.phonetic = Column(m_entry, 1);
    entry.meanings = Lines(Column(m_entry, 2));
    entry.tags = sqlite3_column_int(m_entry, 3);
    entry.rank = sqlite3_column_int(m_entry, 4);
    return true;
}

// Expects an already folded key, since unlike FindExact it does not fold. Columns 5 and 6 are the
// oxford and collins values.
bool Dictionary::IsStandalone(const std::string& key)
{
    // A form that the Oxford 3000 or Collins lists as a word of its own ("left", "glasses",
    // "better") keeps its own entry: its meanings are more than its lemma's.
    sqlite3_reset(m_entry);
    sqlite3_bind_text(m_entry, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(m_entry) == SQLITE_ROW &&
           (sqlite3_column_int(m_entry, 5) > 0 || sqlite3_column_int(m_entry, 6) > 0);
}

// Returns every lemma, in the order m_forms sorts them.
std::vector<Dictionary::Lemma> Dictionary::LemmasOf(const std::string& key)
{
    std::vector<Lemma> lemmas;
    sqlite3_reset(m_forms);
    sqlite3_bind_text(m_forms, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(m_forms) == SQLITE_ROW) {
        lemmas.push_back({Column(m_forms, 0), Column(m_forms, 1)});
    }
    return lemmas;
}

// The first ending whose stem is found wins, so the table order decides. For example, "stopped"
// with the undoubling "ed" gives "stop". "baked" fails undoubling because "bak" does not end in a
// double letter, then "ed" to "e" gives "bake". A key must be at least two characters longer than
// the ending, so "is" is never stripped.
bool Dictionary::FindByRules(const std::string& key, Part& part)
{
    // Regular endings the inflection map may lack ("thousands", "unfriended"): each candidate
    // stem is tried in turn, and only a stem the dictionary holds counts.
    struct Ending
    {
        std::string_view ending;
        std::string_view replacement;
        bool undouble; ///< "stopped" → "stop"
    };
    static constexpr Ending kEndings[] = {
        {"ies", "y", false}, {"es", "", false},    {"s", "", false},  {"ied", "y", false}, {"ed", "", true},
        {"ed", "e", false},  {"ed", "", false},    {"ing", "", true}, {"ing", "e", false}, {"ing", "", false},
        {"ier", "y", false}, {"iest", "y", false}, {"er", "", false}, {"est", "", false},  {"ly", "", false},
    };
    for (const Ending& ending : kEndings) {
        if (!EndsWith(key, ending.ending) || key.size() < ending.ending.size() + 2) {
            continue;
        }
        std::string stem = key.substr(0, key.size() - ending.ending.size());
        if (ending.undouble) {
            if (stem.size() < 3 || stem[stem.size() - 1] != stem[stem.size() - 2]) {
                continue;
            }
            stem.pop_back();
        }
        stem += ending.replacement;
        if (FindExact(stem, part.entry)) {
            part.found = true;
            // The note is built from part.written, which the caller sets.
            part.note = part.written + " 是 " + part.entry.headword + " 的变化形式";
            return true;
        }
    }
    return false;
}

// The order of preference is: the word's own entry when it is no form of another word or is listed
// as standalone; then the first lemma's entry; then its own entry anyway; then the ending rules.
// For example, "went" resolves to "go", while "left" keeps its own entry with a note naming its
// lemma.
Part Dictionary::LookUpWord(const std::string& word)
{
    Part part;
    part.written = word;
    const std::string key = FoldKey(word);
    Entry exact;
    const bool hasExact = FindExact(key, exact);
    const std::vector<Lemma> lemmas = LemmasOf(key);
    // IsStandalone is queried only when lemmas exist.
    if (hasExact && (lemmas.empty() || IsStandalone(key))) {
        part.found = true;
        part.entry = std::move(exact);
        if (!lemmas.empty()) {
            part.note = "也是 " + lemmas.front().word + " 的" + FormKindName(lemmas.front().kinds);
        }
        return part;
    }
    if (!lemmas.empty() && FindExact(lemmas.front().word, part.entry)) {
        part.found = true;
        part.note = word + " 是 " + part.entry.headword + " 的" + FormKindName(lemmas.front().kinds);
        return part;
    }
    if (hasExact) {
        part.found = true;
        part.entry = std::move(exact);
        return part;
    }
    FindByRules(key, part);
    return part;
}

// Exactly one split path is taken, tried in this order: contraction, then "'s", then hyphen, then
// the whole word. Afterwards, found parts without a phonetic get one from the pronouncer, if one
// is given.
LookUpResult Dictionary::LookUp(const std::string& text, IPronouncer* pronouncer)
{
    LookUpResult result;
    result.word = CleanClickedText(text);
    switch (KindOfText(result.word)) {
    case TextKind::Empty:
        result.status = LookUpStatus::Empty;
        return result;
    case TextKind::Number:
        result.status = LookUpStatus::Number;
        return result;
    case TextKind::NotEnglish:
        result.status = LookUpStatus::NotEnglish;
        return result;
    case TextKind::Word:
        break;
    }
    const std::string& word = result.word;
    const std::string key = FoldKey(word);
    bool split = false;
    for (const Contraction& contraction : kContractions) {
        // The key must be longer than the ending, so a bare "n't" is not split. For example,
        // "won't" gives the stem "wo", which NegatedVerb turns into "will", and a second part for
        // "not" written as "n't".
        if (EndsWith(key, contraction.ending) && key.size() > contraction.ending.size()) {
            const std::string stem = word.substr(0, word.size() - contraction.ending.size());
            const std::string base = contraction.ending == "n't" ? NegatedVerb(stem) : stem;
            result.parts.push_back(LookUpWord(base));
            Part second = LookUpWord(std::string(contraction.fullWord));
            second.written = std::string(contraction.ending);
            second.note = std::string(contraction.note);
            result.parts.push_back(std::move(second));
            split = true;
            break;
        }
    }
    // For example, "it's" gives it + is, "let's" gives let + us, and "Tom's" gives a single part
    // whose possessive note is set only if the lookup left no note of its own.
    if (!split && EndsWith(key, "'s") && key.size() > 2) {
        const std::string stem = word.substr(0, word.size() - 2);
        const std::string stemKey = FoldKey(stem);
        result.parts.push_back(LookUpWord(stem));
        const bool isHas =
            std::find(std::begin(kIsHasBefore), std::end(kIsHasBefore), stemKey) != std::end(kIsHasBefore);
        if (stemKey == "let" || isHas) {
            Part second = LookUpWord(stemKey == "let" ? "us" : "is");
            second.written = "'s";
            second.note = stemKey == "let" ? "'s 是 us 的缩写" : "'s 是 is 或 has 的缩写";
            result.parts.push_back(std::move(second));
        } else if (result.parts.back().note.empty()) {
            result.parts.back().note = word + "：'s 表示所有格（……的）";
        }
        split = true;
    }
    // A hyphenated word found whole stays whole. Otherwise each non-empty piece is looked up, so
    // "a--b" gives parts for a and b.
    if (!split && key.find('-') != std::string::npos) {
        Part whole = LookUpWord(word);
        if (whole.found) {
            result.parts.push_back(std::move(whole));
        } else {
            std::size_t start = 0;
            while (start <= word.size()) {
                std::size_t end = word.find('-', start);
                if (end == std::string::npos) {
                    end = word.size();
                }
                if (end > start) {
                    result.parts.push_back(LookUpWord(word.substr(start, end - start)));
                }
                start = end + 1;
            }
        }
        split = true;
    }
    if (!split) {
        result.parts.push_back(LookUpWord(word));
    }
    bool any = false;
    for (Part& part : result.parts) {
        any = any || part.found;
        if (part.found && part.entry.phonetic.empty() && pronouncer != nullptr) {
            part.entry.phonetic = pronouncer->Ipa(part.entry.headword);
        }
    }
    // The status is Found when at least one part was found.
    result.status = any ? LookUpStatus::Found : LookUpStatus::NotFound;
    return result;
}

// Exam names come out in kExamTags order, separated by spaces.
std::string ExamNames(int tags)
{
    std::string names;
    for (const ExamTag& exam : kExamTags) {
        if ((tags & exam.bit) != 0) {
            if (!names.empty()) {
                names += ' ';
            }
            names += exam.name;
        }
    }
    return names;
}

// Ranks of 0 or below, and ranks above 20000, give an empty band. For example, rank 2500 falls in
// the 3000-word band.
std::string FrequencyBand(int rank)
{
    if (rank <= 0) {
        return {};
    }
    struct Band
    {
        int limit;
        const char* name;
    };
    static constexpr Band kBands[] = {
        {1000, "最常用 1000 词"}, {3000, "常用 3000 词"}, {5000, "常用 5000 词"},
        {10000, "常见 1 万词"},   {20000, "常见 2 万词"},
    };
    for (const Band& band : kBands) {
        if (rank <= band.limit) {
            return band.name;
        }
    }
    return {};
}

// The letters may come in any order; the names follow the table's order. For example, "dp" gives
// 过去式和过去分词. No known letter gives the generic 变化形式.
std::string FormKindName(const std::string& kinds)
{
    struct Kind
    {
        char letter;
        const char* name;
    };
    static constexpr Kind kKinds[] = {
        {'p', "过去式"}, {'d', "过去分词"}, {'i', "现在分词"}, {'3', "第三人称单数"},
        {'s', "复数"},   {'r', "比较级"},   {'t', "最高级"},
    };
    std::string name;
    for (const Kind& kind : kKinds) {
        if (kinds.find(kind.letter) != std::string::npos) {
            name += name.empty() ? "" : "和";
            name += kind.name;
        }
    }
    return name.empty() ? "变化形式" : name;
}

std::string MeaningsOnOneLine(const std::vector<std::string>& meanings)
{
    std::string line;
    for (const std::string& meaning : meanings) {
        line += line.empty() ? "" : "；";
        line += meaning;
    }
    return line;
}

// With nothing found, only the headword is set, to the text as cleaned. A lone part yields its own
// entry. Several parts keep the whole word as headword, join the phonetics with spaces, prefix
// each meaning with its headword, and OR the tags together, even if only one part was found.
Summary Summarise(const LookUpResult& result)
{
    Summary summary;
    std::vector<const Part*> found;
    for (const Part& part : result.parts) {
        if (part.found) {
            found.push_back(&part);
        }
    }
    if (found.empty()) {
        summary.headword = result.word;
        return summary;
    }
    if (result.parts.size() == 1) {
        const Entry& entry = found.front()->entry;
        return Summary{entry.headword, entry.phonetic, MeaningsOnOneLine(entry.meanings), entry.tags};
    }
    summary.headword = result.word;
    for (const Part* part : found) {
        summary.phonetic += (summary.phonetic.empty() ? "" : " ") + part->entry.phonetic;
        summary.meaning += (summary.meaning.empty() ? "" : "；") + part->entry.headword + "：" +
                           MeaningsOnOneLine(part->entry.meanings);
        summary.tags |= part->entry.tags;
    }
    return summary;
}

std::string ShippedDictionaryPath()
{
    const std::string folder = library::ShippedDataDirectory();
    // The file name is appended to the folder with no separator added, and the result is empty
    // when the folder is empty.
    return folder.empty() ? std::string() : folder + "dictionary.sqlite";
}

} // namespace lectoria::dictionary
