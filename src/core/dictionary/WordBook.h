// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace lectoria::dictionary {

/// One word the learner kept, with the sentence it came from.
struct KeptWord
{
    std::string word;     ///< the headword
    std::string phonetic; ///< IPA, without slashes
    std::string meaning;  ///< the Chinese meanings on one line
    std::string sentence; ///< the sentence it was met in
    std::string added;    ///< when it was kept, "yyyy-MM-dd HH:mm" local time
};

/// The learner's word book: a tab-separated UTF-8 file in the user's data folder, one word a line.
/// Each save re-reads the file and applies only this book's own additions and removals to it, so a
/// change another program (or a second window) made meanwhile is kept; the file is replaced
/// atomically and checked, and a save that fails keeps every change for the next one.
class WordBook
{
public:
    explicit WordBook(std::string path);

    const std::string& path() const { return m_path; }
    /// Reads the file; a missing file is an empty book. False, with `problem()`, when it cannot be read.
    bool Load();
    /// The words, oldest first.
    const std::vector<KeptWord>& words() const { return m_words; }
    bool Contains(const std::string& word) const;
    /// Adds a word (a word already kept is not added twice) and saves; false when the save failed,
    /// the word then stays in the book and goes into the file with the next save that works.
    bool Add(const KeptWord& word);
    /// Removes a word and saves; false when the save failed (the removal is kept for the next save).
    bool Remove(const std::string& word);
    /// Writes the pending changes, merged with what the file holds now.
    bool Save();
    /// Why the last load or save failed, in Chinese; empty after one that worked.
    const std::string& problem() const { return m_problem; }
    bool hasUnsavedChanges() const { return !m_pending.empty(); }

private:
    struct Change
    {
        bool add;
        KeptWord word;
    };
    bool ReadFile(std::vector<KeptWord>& words, std::string& bytes);
    static void Apply(std::vector<KeptWord>& words, const Change& change);

    std::string m_path;
    std::vector<KeptWord> m_words;
    std::vector<Change> m_pending;
    std::string m_problem;
};

/// Where the program keeps the word book: the user's data folder, beside the library.
std::string DefaultWordBookPath();

/// Writes `words` to `path` as tab-separated UTF-8 that Anki imports: word, IPA, meaning, sentence,
/// one note a line, tabs and line breaks inside a field made blanks. Atomic; false with `problem`
/// (in Chinese) when the file could not be written whole.
bool ExportForAnki(const std::vector<KeptWord>& words, const std::string& path, std::string& problem);

} // namespace lectoria::dictionary
