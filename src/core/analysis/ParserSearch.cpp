// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ParserSearch.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "analysis/Analysis.h"
#include "library/Library.h"
#include "search/GrammarMarks.h"
#include "search/TopicSearch.h"

namespace lectoria::analysis {

// The desk is built at most once. A failed attempt leaves `desk` null, so the next call runs
// `makeParser` again and reopens the cache.
std::shared_ptr<ParserDesk>
SharedParserDesk(const std::function<std::unique_ptr<IParser>(std::string& error)>& makeParser, std::string& error)
{
    // The mutex stays held while the parser is made and the cache is opened, so threads that ask
    // at the same time wait and then share one desk instead of each building their own.
    static std::mutex mutex;
    static std::shared_ptr<ParserDesk> desk;
    const std::lock_guard lock(mutex);
    if (desk) {
        return desk;
    }
    std::unique_ptr<IParser> parser = makeParser(error);
    if (!parser) {
        return nullptr;
    }
    // The parser is made before the cache is opened. When opening fails, the parser just made is
    // destroyed with its unique_ptr and made again on the next attempt.
    std::unique_ptr<ParseCache> cache = ParseCache::Open(DefaultParseCachePath(), error);
    if (!cache) {
        return nullptr;
    }
    desk = std::make_shared<ParserDesk>(std::move(parser), std::move(cache));
    return desk;
}

ParserDesk::ParserDesk(std::unique_ptr<IParser> parser, std::unique_ptr<ParseCache> cache)
    : m_parser(std::move(parser)), m_cache(std::move(cache))
{}

// The cache lock is held only for the lookup and for the store, never during the parse, so other
// threads can use the cache while this one parses.
ParserAnalysis ParserDesk::AnalyseFile(const std::string& file, std::string_view sentence)
{
    const std::optional<std::int64_t> modified = ModificationTime(file);
    {
        const std::lock_guard lock(m_cacheTurn);
        // Without a modification time the file is taken as gone: its entry is dropped, the
        // sentence is still parsed, and the result is not stored.
        if (!modified) {
            m_cache->Forget(file);
        } else if (std::optional<ParserAnalysis> kept = m_cache->Find(file, *modified)) {
            return *kept;
        }
    }
    ParserAnalysis analysis = Parse(sentence);
    // The result of Store is ignored. An analysis that could not be written is still returned to
    // the caller.
    if (modified && WorthKeeping(analysis)) {
        const std::lock_guard lock(m_cacheTurn);
        m_cache->Store(file, *modified, analysis);
    }
    return analysis;
}

// This is false when the file's modification time cannot be read, without asking the cache.
bool ParserDesk::IsKept(const std::string& file)
{
    const std::optional<std::int64_t> modified = ModificationTime(file);
    const std::lock_guard lock(m_cacheTurn);
    return modified && m_cache->Find(file, *modified).has_value();
}

ParserAnalysis ParserDesk::AnalyseSentence(std::string_view sentence)
{
    return Parse(sentence);
}

// A parser that cannot run side by side is serialised through `m_parseTurn`. Otherwise every
// thread calls it directly.
ParserAnalysis ParserDesk::Parse(std::string_view sentence)
{
    if (m_parser->ParsesConcurrently()) {
        return AnalyseByParser(*m_parser, sentence);
    }
    const std::lock_guard lock(m_parseTurn);
    return AnalyseByParser(*m_parser, sentence);
}

std::string ParserDesk::TakeCacheNotice()
{
    const std::lock_guard lock(m_cacheTurn);
    return m_cache->TakeNotice() ? m_cache->Path() : std::string();
}

// The returned matcher holds its own copy of the shared_ptr, so the desk stays alive as long as
// the matcher does. An empty function means the word-list rule applies.
TopicMatcher ParserTopicMatcher(std::shared_ptr<ParserDesk> desk, const std::string& selection)
{
    if (!ParserCovers(selection) || !desk) {
        return {};
    }
    return [desk, selection](const std::string& lessonPath, const std::string& title) {
        const std::string file = library::SentenceAudioPath(lessonPath, false, title, "");
        const ParserAnalysis result = desk->AnalyseFile(file, library::SentenceText(title));
        grammar::MatchResult match;
        // Each finding is tested on its own, so the matched words gather only the findings that
        // show the topic. The first piece is written " words " and each later one "/ words ":
        // findings "has gone" and "was seen" give " has gone / was seen ". MatchedWordSpans splits
        // that string on '/' and takes the spaces around each piece as word edges.
        for (const Finding& finding : result.findings) {
            if (FindingsShow({finding}, selection)) {
                match.verdict = true;
                match.matchedWords +=
                    (match.matchedWords.empty() ? " " : "/ ") + grammar::ToLowerAscii(finding.words) + " ";
            }
        }
        return match;
    };
}

// Each thread takes lessons from a shared atomic counter. The calling thread works as well, and
// then joins the helpers.
bool FillParseCache(ParserDesk& desk, const std::string& libraryRoot, const std::string& strSubjectBook,
                    const std::function<void(int done, int total)>& progress, const std::atomic<bool>* cancel)
{
    const std::vector<std::string> lessons = search::LessonFoldersToSearch(libraryRoot, strSubjectBook);
    const int total = static_cast<int>(lessons.size());
    if (progress) {
        progress(0, total);
    }
    // Lesson folders are shared out to one thread per core, which parse side by side when the
    // parser allows it; progress is reported one lesson at a time, in the order they finish.
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::mutex reporting;
    int done = 0;
    const auto work = [&] {
        library::LessonTitles titles;
        // `next++` gives each thread a lesson index no other thread gets. A thread leaves the loop
        // once the index passes the end.
        for (int index = next++; index < total; index = next++) {
            const std::string& lesson = lessons[static_cast<std::size_t>(index)];
            library::ListLessonTitles(lesson, titles);
            for (std::size_t i = 0; i < titles.size(); ++i) {
                // Checked per sentence: one parse may take a while.
                if (stopped.load() || (cancel != nullptr && cancel->load())) {
                    stopped = true;
                    return;
                }
                const std::string title(titles[i]);
                // The analysis is thrown away: the call is made only so that it fills the cache. A
                // sentence already kept comes from the cache and is not parsed again.
                desk.AnalyseFile(library::SentenceAudioPath(lesson, false, title, ""), library::SentenceText(title));
            }
            const std::lock_guard lock(reporting);
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
    };
    // hardware_concurrency may return 0, so the count is clamped to at least 1 and to at most the
    // number of lessons. With 8 cores and 3 lessons there are 3 threads: 2 helpers and the caller.
    // With no lessons there is 1 thread, which finds nothing to do.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::max(1, total));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return !stopped.load();
}

// This runs on one thread. Only the selections the parser covers are counted, and the mark list is
// loaded only when one of them needs a mark.
std::optional<std::map<std::string, std::uint64_t>> RunParserCensus(ParserDesk& desk, const std::string& libraryRoot,
                                                                    const std::string& strSubjectBook,
                                                                    const std::vector<std::string>& selections,
                                                                    const std::atomic<bool>* cancel)
{
    struct Counted
    {
        std::string selection;
        search::MarkTag mark;
        std::uint64_t count = 0;
    };
    std::vector<Counted> counted;
    bool anyMarkable = false;
    for (const std::string& selection : selections) {
        if (ParserCovers(selection)) {
            counted.push_back({selection, search::MarkTagOfTopic(selection)});
            anyMarkable = anyMarkable || counted.back().mark.markable;
        }
    }
    std::string root = libraryRoot;
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    const std::vector<std::string> markList = anyMarkable ? search::LoadMarkList(root) : std::vector<std::string>();
    library::LessonTitles titles;
    for (const std::string& lesson : search::LessonFoldersToSearch(root, strSubjectBook)) {
        const std::string itemPrefix = library::BookNameOf(lesson) + library::kItemPathSeparator +
                                       library::LessonNameOf(lesson) + library::kItemPathSeparator;
        library::ListLessonTitles(lesson, titles);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            // A cancel throws away the counts gathered so far.
            if (cancel != nullptr && cancel->load()) {
                return std::nullopt;
            }
            const std::string title(titles[i]);
            const ParserAnalysis found =
                desk.AnalyseFile(library::SentenceAudioPath(lesson, false, title, ""), library::SentenceText(title));
            if (found.findings.empty()) {
                continue;
            }
            std::string id;
            for (Counted& topic : counted) {
                if (!FindingsShow(found.findings, topic.selection)) {
                    continue;
                }
                if (topic.mark.markable) {
                    // The sentence id is built lazily, at most once per sentence, and only when a
                    // markable topic's findings show.
                    if (id.empty()) {
                        id = library::SentenceId(itemPrefix + title);
                    }
                    if (!search::HasMark(markList, id, topic.mark.tag)) {
                        continue;
                    }
                }
                ++topic.count;
            }
        }
    }
    // `emplace` keeps the first of a repeated selection. Its duplicates are tested the same way,
    // so their counts are equal.
    std::map<std::string, std::uint64_t> counts;
    for (const Counted& topic : counted) {
        counts.emplace(topic.selection, topic.count);
    }
    return counts;
}

} // namespace lectoria::analysis
