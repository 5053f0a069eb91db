// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/ReadingSession.h"

#include <algorithm>

#include "library/Library.h"

namespace lectoria::reading {

// Builds one row per topic result. The title comes from the result's path via SplitItemPath, and
// the path itself is kept as itemPath so that LessonOf and AudioPathOf can find its lesson.
// Highlights are paired by index, so with three items and one highlight string only row 0 gets
// patterns and the other rows get empty ones.
std::vector<SentenceRef> TopicResultSentences(const std::vector<std::string>& items,
                                              const std::vector<std::string>& highlights)
{
    std::vector<SentenceRef> rows;
    rows.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        rows.push_back({library::SplitItemPath(items[i]).title, items[i], i < highlights.size() ? highlights[i] : ""});
    }
    return rows;
}

std::vector<SentenceRef> LessonSentences(const std::vector<std::string>& titles)
{
    std::vector<SentenceRef> rows;
    rows.reserve(titles.size());
    for (const std::string& title : titles) {
        rows.push_back({title, std::string(), std::string()});
    }
    return rows;
}

// Ids start at 1 and only grow, so an id is never handed out twice, even after Unlisten. Listeners
// are told in the order they registered.
int ReadingSession::Listen(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void ReadingSession::Unlisten(int id)
{
    // An id that is unknown or already removed changes nothing.
    std::erase_if(m_listeners, [id](const Entry& entry) { return entry.id == id; });
}

void ReadingSession::Notify(const Notice& notice)
{
    // A listener may stop listening, or start another, while it is told.
    const std::vector<Entry> listeners = m_listeners;
    // Because the loop runs over the copy, a listener added during a notice is first told at the
    // next one, and one removed during it is still told this time.
    for (const Entry& entry : listeners) {
        entry.listener(notice);
    }
}

// Source is announced before the position and round are reset, so listeners see the new source
// first. SetPosition and SetRepeatRound notify only on a real change, so reopening at position 1,
// round 1 sends the Source notice alone. The sentences and chosen rows are left untouched.
void ReadingSession::OpenLesson(const std::string& lessonPath)
{
    m_mode = ListMode::Text;
    m_lessonPath = lessonPath;
    Notify({Change::Source});
    SetPosition(1);
    SetRepeatRound(1);
}

void ReadingSession::OpenTopic(const TopicQuery& query)
{
    m_mode = ListMode::Topic;
    m_topic = query;
    Notify({Change::Source});
    SetPosition(1);
    SetRepeatRound(1);
}

void ReadingSession::SetLessonPath(const std::string& lessonPath)
{
    // Setting the same path again sends no notice.
    if (lessonPath != m_lessonPath) {
        m_lessonPath = lessonPath;
        Notify({Change::Source});
    }
}

void ReadingSession::SetTopic(const TopicQuery& query)
{
    if (!(query == m_topic)) {
        m_topic = query;
        Notify({Change::Source});
    }
}

const SentenceRef& ReadingSession::sentence(int row) const
{
    // Out-of-range rows share one static empty sentence, so the returned reference stays valid for
    // any row.
    static const SentenceRef none;
    return row < 0 || row >= sentenceCount() ? none : m_sentences[static_cast<std::size_t>(row)];
}

void ReadingSession::SetSentences(std::vector<SentenceRef> sentences)
{
    // The replacement is bracketed: about=true before the vector changes and false after, so an
    // item model can begin and end its reset around the swap.
    Notify({Change::Reset, true});
    m_sentences = std::move(sentences);
    Notify({Change::Reset, false});
}

void ReadingSession::RemoveSentences(std::vector<int> rows)
{
    // Rows are cleaned first. With 6 rows, {5, 2, 3, 3, 9} becomes {2, 3, 5}.
    std::erase_if(rows, [this](int row) { return row < 0 || row >= sentenceCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the end, so that the rows of each notice are still where they were.
    while (!rows.empty()) {
        // Each pass takes the largest remaining row and gathers the consecutive rows below it.
        // With {2, 3, 5}, the first pass removes row 5 (first 5, count 1) and the second removes
        // rows 2 and 3 (first 2, count 2).
        const int last = rows.back();
        int first = last;
        rows.pop_back();
        while (!rows.empty() && rows.back() == first - 1) {
            first = rows.back();
            rows.pop_back();
        }
        const int count = last - first + 1;
        Notify({Change::Removed, true, first, count});
        m_sentences.erase(m_sentences.begin() + first, m_sentences.begin() + last + 1);
        Notify({Change::Removed, false, first, count});
    }
}

void ReadingSession::MoveSentence(int source, int target)
{
    const int count = sentenceCount();
    // Any target outside 0..count, such as -1, means after the last row.
    if (target < 0 || target > count) {
        target = count;
    }
    if (source < 0 || source >= count || target == source || target == source + 1) {
        return; // before itself or before its neighbour below: where it already is
    }
    Notify({Change::Moved, true, source, 1, target});
    SentenceRef moved = std::move(m_sentences[static_cast<std::size_t>(source)]);
    m_sentences.erase(m_sentences.begin() + source);
    // Once the source is erased, the rows after it shift down by one, so a later target loses one.
    // With 5 rows, moving row 1 before row 4 inserts at index 3, just before the old row 4. Both
    // notices carry the original source and target.
    const int insertAt = target > source ? target - 1 : target;
    m_sentences.insert(m_sentences.begin() + insertAt, std::move(moved));
    Notify({Change::Moved, false, source, 1, target});
}

std::string ReadingSession::LessonOf(int row) const
{
    if (row < 0 || row >= sentenceCount()) {
        return std::string();
    }
    if (!isTopic()) {
        return m_lessonPath;
    }
    // In topic mode the lesson folder is rebuilt from the result's book and lesson, under the
    // library root of the last opened lesson path.
    const library::ItemPathParts parts = library::SplitItemPath(sentence(row).itemPath);
    return library::LibraryRootOf(m_lessonPath) + parts.book + library::kPathSeparator + parts.lesson;
}

std::string ReadingSession::AudioPathOf(int row) const
{
    if (row < 0 || row >= sentenceCount()) {
        return std::string();
    }
    const SentenceRef& ref = sentence(row);
    return library::SentenceAudioPath(m_lessonPath, isTopic(), ref.text, ref.itemPath);
}

void ReadingSession::SetChosen(std::vector<int> rows)
{
    // The rows are sorted but neither range-checked nor deduplicated, and the Chosen notice is
    // sent even when nothing changed.
    std::sort(rows.begin(), rows.end());
    m_chosen = std::move(rows);
    Notify({Change::Chosen});
}

int ReadingSession::ChosenRow(int position) const
{
    // Positions are 1-based: position 1 gives m_chosen[0], while 0, negatives or positions past
    // the count give -1.
    if (position < 1 || position > chosenCount()) {
        return -1;
    }
    return m_chosen[static_cast<std::size_t>(position - 1)];
}

void ReadingSession::SetPosition(int position)
{
    if (position != m_position) {
        m_position = position;
        Notify({Change::Position});
    }
}

void ReadingSession::SetRepeatRound(int round)
{
    if (round != m_repeatRound) {
        m_repeatRound = round;
        Notify({Change::RepeatRound});
    }
}

void ReadingSession::Restore(const settings::Settings& settings)
{
    // The fields are set directly and announced with a single Source notice. Then the saved
    // position is applied and the round restarts at 1.
    m_mode = settings.isSelectSubject ? ListMode::Topic : ListMode::Text;
    m_lessonPath = settings.strFullPath;
    m_topic = {settings.strSubjectWord, settings.strSubjectBook, settings.strSubjectGrammar};
    Notify({Change::Source});
    SetPosition(settings.nNowPlayNum);
    SetRepeatRound(1);
}

void ReadingSession::WriteTo(settings::Settings& settings) const
{
    // Only the fields Restore reads are written. The sentences, the chosen rows and the repeat
    // round are not kept in the profile.
    settings.isSelectSubject = isTopic();
    settings.strFullPath = m_lessonPath;
    settings.strSubjectWord = m_topic.word;
    settings.strSubjectBook = m_topic.book;
    settings.strSubjectGrammar = m_topic.grammar;
    settings.nNowPlayNum = m_position;
}

} // namespace lectoria::reading
