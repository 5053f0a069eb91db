// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace lectoria::reading {

/// Where the sentences of the list come from: one lesson's folder, or a topic search over books.
enum class ListMode
{
    Text,
    Topic,
};

/// A topic search as it is run again at the next start.
struct TopicQuery
{
    std::string word; ///< the topic words ("word+", "a+b+")
    std::string book; ///< the books searched
    std::string grammar = settings::kDefaultSubjectGrammar;

    bool operator==(const TopicQuery&) const = default;
};

/// One sentence of the list as the list shows it; the lesson, number and audio file follow from it
/// and the session's mode (`ReadingSession::LessonOf` and the like).
struct SentenceRef
{
    std::string text;       ///< the title, number first ("03 Is this your")
    std::string itemPath;   ///< a topic result's book\lesson\title; empty for a lesson's own sentence
    std::string highlights; ///< a topic result's highlight patterns

    bool operator==(const SentenceRef&) const = default;
};

/// Topic-search results (book\lesson\title) with their highlight patterns as playlist rows; a
/// result without patterns gets none.
std::vector<SentenceRef> TopicResultSentences(const std::vector<std::string>& items,
                                              const std::vector<std::string>& highlights);
/// A lesson's sentence titles as playlist rows.
std::vector<SentenceRef> LessonSentences(const std::vector<std::string>& titles);

/// What is being read, and the one place that says so: where the list comes from, the sentences in
/// it, the ones chosen for reading, the position among them and the reading count of the current
/// sentence. Parts of the window listen to it instead of sharing the saved preferences; the
/// profile gets its live fields from here only when it is saved (`WriteTo`).
class ReadingSession
{
public:
    enum class Change
    {
        Source,      ///< the mode, the lesson path or the topic search
        Reset,       ///< the whole playlist was replaced
        Removed,     ///< rows [first, first + count) went
        Moved,       ///< row `first` went before row `target` (`target` == old count: to the end)
        Chosen,      ///< the rows chosen for reading
        Position,    ///< the position among the chosen rows
        RepeatRound, ///< the reading count of the current sentence
    };
    /// Changes to the playlist's rows are announced twice, before (`about` true) and after, so that
    /// an item model can bracket them; the others only after.
    struct Notice
    {
        Change change = Change::Reset;
        bool about = false;
        int first = 0;
        int count = 0;
        int target = 0;
    };
    using Listener = std::function<void(const Notice&)>;

    /// Calls `listener` on every change until `Unlisten` with the returned id.
    int Listen(Listener listener);
    void Unlisten(int id);

    // Where the list comes from.
    ListMode mode() const { return m_mode; }
    bool isTopic() const { return m_mode == ListMode::Topic; }
    /// The open lesson's folder; in topic mode the lesson last opened, whose library was searched.
    const std::string& lessonPath() const { return m_lessonPath; }
    const TopicQuery& topic() const { return m_topic; }
    /// Text mode on lesson `lessonPath`, from the first sentence with a full count.
    void OpenLesson(const std::string& lessonPath);
    /// Topic mode on `query`, from the first sentence with a full count.
    void OpenTopic(const TopicQuery& query);
    /// Changes the lesson path alone (another library chosen at start).
    void SetLessonPath(const std::string& lessonPath);
    /// Changes the stored topic search alone, leaving the mode and the list as they are.
    void SetTopic(const TopicQuery& query);

    // The playlist: every sentence of the list, in the list's order.
    int sentenceCount() const { return static_cast<int>(m_sentences.size()); }
    const std::vector<SentenceRef>& sentences() const { return m_sentences; }
    /// Row `row`; rows outside the list give an empty sentence.
    const SentenceRef& sentence(int row) const;
    void SetSentences(std::vector<SentenceRef> sentences);
    /// Removes the given rows (any order, duplicates ignored), one notice per run of neighbours.
    void RemoveSentences(std::vector<int> rows);
    /// Moves row `source` before row `target`; -1 or the count: after the last row.
    void MoveSentence(int source, int target);
    /// The lesson folder row `row` belongs to (empty outside the list).
    std::string LessonOf(int row) const;
    /// The library file of row `row`'s audio (empty outside the list).
    std::string AudioPathOf(int row) const;

    // Reading.
    /// The rows chosen for reading, ascending.
    const std::vector<int>& chosen() const { return m_chosen; }
    int chosenCount() const { return static_cast<int>(m_chosen.size()); }
    /// Takes `rows` (any order) as the chosen rows.
    void SetChosen(std::vector<int> rows);
    /// The row shown at 1-based position `position` among the chosen rows, or -1.
    int ChosenRow(int position) const;
    /// The 1-based position among the chosen rows.
    int position() const { return m_position; }
    void SetPosition(int position);
    /// Which reading of the current sentence is under way, from 1.
    int repeatRound() const { return m_repeatRound; }
    void SetRepeatRound(int round);

    /// Takes the live fields of a loaded profile: mode, lesson, topic search and position.
    void Restore(const settings::Settings& settings);
    /// Writes the live fields into `settings` with the profile's keys and values.
    void WriteTo(settings::Settings& settings) const;

private:
    void Notify(const Notice& notice);

    ListMode m_mode = ListMode::Text;
    std::string m_lessonPath;
    TopicQuery m_topic;
    std::vector<SentenceRef> m_sentences;
    std::vector<int> m_chosen;
    int m_position = 1;
    int m_repeatRound = 1;
    struct Entry
    {
        int id = 0;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    int m_nextId = 1;
};

} // namespace lectoria::reading
