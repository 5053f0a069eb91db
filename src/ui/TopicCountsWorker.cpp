// SPDX-License-Identifier: GPL-3.0-or-later
#include "TopicCountsWorker.h"

#include <mutex>

#include "grammar/RuleTable.h"
#include "grammar/TopicTableMatcher.h"
#include "search/TopicCensus.h"

namespace lectoria::ui {

namespace {

struct KeptCounts
{
    std::uint64_t fingerprint = 0;
    std::shared_ptr<const TopicCounts> counts;
};

std::mutex g_keptMutex;
std::map<std::string, KeptCounts> g_kept;

std::shared_ptr<const TopicCounts> CountsFor(const std::string& root, const std::string& books,
                                             const std::atomic<bool>& cancel, const search::SearchProgress& progress)
{
    // The library root and the books together pick the cache entry. For example, "/lib" and "A/B"
    // give the key "/lib\nA/B".
    const std::string key = root + '\n' + books;
    const std::uint64_t fingerprint = search::CensusFingerprint(root, books);
    {
        // The lock covers only the lookup. It is released before the census runs, so other workers
        // can read the cache while this one counts.
        const std::lock_guard lock(g_keptMutex);
        const auto kept = g_kept.find(key);
        if (kept != g_kept.end() && kept->second.fingerprint == fingerprint) {
            return kept->second.counts;
        }
    }
    // Counts are only stored when the census ran uncancelled and produced exactly one count per
    // topic. Otherwise the caller gets nullptr and the kept entry for this key is left as it was.
    const grammar::TopicTableMatcher& matcher = ProgramTopicMatcher();
    const std::vector<std::uint64_t> counts = search::RunTopicCensus(matcher, root, books, 0, progress, &cancel);
    if (cancel.load() || counts.size() != matcher.Topics().size()) {
        return nullptr;
    }
    auto named = std::make_shared<TopicCounts>();
    // The census counts are indexed like matcher.Topics(), so count t belongs to topic t.
    for (std::size_t t = 0; t < counts.size(); ++t) {
        named->emplace(matcher.Topics()[t], counts[t]);
    }
    // If two workers count the same key at once, each stores its result and the later write wins.
    const std::lock_guard lock(g_keptMutex);
    g_kept[key] = {fingerprint, named};
    return named;
}

} // namespace

const grammar::TopicTableMatcher& ProgramTopicMatcher()
{
    // A function-local static, so it is built once on the first call and the language makes that
    // first construction thread-safe.
    static const grammar::TopicTableMatcher matcher(grammar::BuiltInRuleTable());
    return matcher;
}

void TopicCountsWorker::Start(const std::string& libraryRoot, const std::string& strSubjectBook)
{
    // Each count gets its own slot, so that a cancelled one can never overwrite a later one's result.
    m_counts = std::make_shared<std::shared_ptr<const TopicCounts>>();
    BackgroundTask::Start(
        [slot = m_counts, libraryRoot, strSubjectBook](const Progress& progress, const std::atomic<bool>& cancel) {
            *slot = CountsFor(libraryRoot, strSubjectBook, cancel, progress);
            // The task succeeds only when counts were produced. A cancelled or incomplete count
            // leaves nullptr in its own slot.
            return *slot != nullptr;
        });
}

} // namespace lectoria::ui
