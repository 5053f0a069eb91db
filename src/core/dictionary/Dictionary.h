// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lectoria::dictionary {

/// Says a word aloud in IPA where the dictionary has no phonetic for it (espeak-ng in the program).
class IPronouncer
{
public:
    virtual ~IPronouncer() = default;
    /// The word's IPA, empty when it cannot tell.
    virtual std::string Ipa(const std::string& word) = 0;
};

/// One dictionary entry as a learner sees it.
struct Entry
{
    std::string headword;              ///< as the dictionary writes it ("China", "go")
    std::string phonetic;              ///< IPA without slashes; may be empty
    std::vector<std::string> meanings; ///< Chinese meanings, one line per part of speech
    int tags = 0;                      ///< exam lists, bits of kExamTags
    int rank = 0;                      ///< place in the BNC or COCA frequency lists; 0 when unranked
};

/// One word of what was clicked: the whole of it, or one part of a contraction or a hyphenated word.
struct Part
{
    std::string written; ///< the part as the text has it, apostrophes made straight ("don", "’t" → "n't")
    bool found = false;
    Entry entry;
    /// How the written word relates to the entry: "went 是 go 的过去式", "’s：所有格", or empty.
    std::string note;
};

enum class LookUpStatus
{
    Found,       ///< `parts` holds at least one entry found
    NotFound,    ///< an English word the dictionary does not hold
    Number,      ///< digits ("1990", "3rd", "1,000"): nothing to look up
    NotEnglish,  ///< no English letters (Chinese text, symbols)
    Empty,       ///< nothing but blanks and punctuation
    Unavailable, ///< the dictionary could not be opened
};

struct LookUpResult
{
    LookUpStatus status = LookUpStatus::NotFound;
    std::string word; ///< what was looked up, without the punctuation around it
    std::vector<Part> parts;
};

/// Why the dictionary file could not be used.
struct OpenFailure
{
    enum class Reason
    {
        None,
        Missing,     ///< no file at the path
        Unreadable,  ///< the file cannot be opened or read
        Damaged,     ///< not an SQLite file, or its pages do not check
        WrongFormat, ///< an SQLite file, but not a dictionary this program can read
    };
    Reason reason = Reason::None;
    std::string path;
    std::string detail; ///< SQLite's own words, for the curious
};

/// The learner's English-Chinese dictionary (a compact SQLite file built from ECDICT), opened
/// read-only. One object serves one thread at a time: it keeps its prepared statements.
class Dictionary
{
public:
    /// Opens and checks the file; null with `failure` set when it cannot be used.
    static std::unique_ptr<Dictionary> Open(const std::string& path, OpenFailure& failure);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    /// Looks up a word as it was clicked in a sentence: any case, punctuation around it, curly
    /// apostrophes. An inflected form leads to its lemma ("went" → go) unless it is a headword in
    /// its own right ("left", "glasses"); a contraction gives both parts ("don't" → do, not); a
    /// hyphenated word is taken whole when the dictionary has it, else part by part. A missing
    /// phonetic is asked of `pronouncer` when there is one.
    LookUpResult LookUp(const std::string& text, IPronouncer* pronouncer = nullptr);

    /// The entry stored under exactly this word (any case), without following forms.
    bool FindExact(const std::string& word, Entry& entry);

private:
    explicit Dictionary(sqlite3* db) : m_db(db) {}
    bool Prepare();
    struct Lemma
    {
        std::string word;
        std::string kinds;
    };
    std::vector<Lemma> LemmasOf(const std::string& key);
    bool IsStandalone(const std::string& key);
    Part LookUpWord(const std::string& word);
    bool FindByRules(const std::string& key, Part& part);

    sqlite3* m_db;
    sqlite3_stmt* m_entry = nullptr;
    sqlite3_stmt* m_forms = nullptr;
};

/// A look-up on one line: what the command line prints and the word book keeps.
struct Summary
{
    std::string headword; ///< the entry's; for a word of several parts, the word as written
    std::string phonetic; ///< the parts' IPA, blank-separated
    std::string meaning;  ///< the meanings on one line; each part's prefixed "headword："
    int tags = 0;         ///< every part's exam lists
};

/// The found parts of `result` on one line.
Summary Summarise(const LookUpResult& result);

/// The exam lists of `tags` in Chinese, space-separated, from 中考 to GRE.
std::string ExamNames(int tags);
/// A frequency band a learner can read ("最常用 1000 词"), empty for a rare or unranked word.
std::string FrequencyBand(int rank);
/// What kind of form ECDICT's kind letters name, in Chinese ("pd" → "过去式和过去分词").
std::string FormKindName(const std::string& kinds);
/// The meanings on one line, "；"-joined.
std::string MeaningsOnOneLine(const std::vector<std::string>& meanings);

/// The file the program ships, `share/lectoria/dictionary.sqlite` beside its programs' folder; empty
/// when the program's folder is unknown.
std::string ShippedDictionaryPath();

} // namespace lectoria::dictionary
