// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchWorker.h"

#include <QThread>

#include "BackgroundTask.h"
#include "MediaModule.h"
#include "analysis/Analysis.h"

namespace lectoria::ui {

SearchWorker::SearchWorker(QObject* parent) : QObject(parent) {}

SearchWorker::~SearchWorker()
{
    Cancel();
}

void SearchWorker::Start(const search::SearchRequest& request, const grammar::RuleTable* table, bool byParser)
{
    // Any earlier search is cancelled and joined first, so at most one search thread runs.
    Cancel();
    // Each search gets a fresh flag. An older thread keeps its own flag, which is already set, so
    // its queued posts are dropped.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    // Results come back through queued calls; the guard drops them once this object is gone.
    QPointer<SearchWorker> self(this);
    // The lambda holds copies of the request and flag, but only the table pointer. The table must
    // therefore outlive the thread.
    m_thread = QThread::create([self, request, table, byParser, cancel] {
        SearchOutcome outcome;
        search::SearchRequest asked = request;
        std::shared_ptr<analysis::ParserDesk> desk;
        if (byParser && analysis::ParserCovers(asked.strSubjectGrammar)) {
            // Loading the parser's dictionary the first time takes a moment; it happens here, off
            // the window's thread.
            std::string error;
            desk = platform::MediaParserDesk(error);
            asked.topicMatcher = analysis::ParserTopicMatcher(desk, asked.strSubjectGrammar);
            if (!asked.topicMatcher) {
                outcome.parserProblem = "无法使用句法分析(" + error + "),已按词表规则查找";
            }
        }
        // The flag is passed into the search so it can stop early, and each progress report is
        // posted to the window's thread.
        outcome.results = search::RunTopicSearch(
            table != nullptr ? *table : grammar::BuiltInRuleTable(), asked,
            [self, cancel](int done, int total) {
                PostUnlessCancelled(self, cancel,
                                    [done, total](SearchWorker* worker) { emit worker->progress(done, total); });
            },
            cancel.get());
        // A cancelled search posts no outcome.
        if (cancel->load()) {
            return;
        }
        // The cache notice is read only when the parser's matcher was actually used. It replaces
        // any earlier parser message.
        if (const std::string held = desk && asked.topicMatcher ? desk->TakeCacheNotice() : std::string();
            !held.empty()) {
            outcome.parserProblem = "句法分析缓存 " + held + " 正被其他程序占用,这次没有用缓存,句子都重新分析了";
        }
        // A search cancelled after it posted its outcome reports nothing.
        PostUnlessCancelled(self, cancel, [outcome](SearchWorker* worker) { worker->Finish(outcome); });
    });
    m_thread->start();
}

void SearchWorker::Finish(const SearchOutcome& outcome)
{
    // Runs on the window's thread after the worker posted its outcome. The join returns quickly,
    // and running() is already false when finished fires.
    JoinThread();
    emit finished(outcome);
}

void SearchWorker::Cancel()
{
    if (m_cancel) {
        m_cancel->store(true);
    }
    JoinThread();
}

void SearchWorker::JoinThread()
{
    if (m_thread == nullptr) {
        return;
    }
    // Blocks the caller until the thread's lambda returns. The destructor relies on this so no
    // worker outlives the object.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace lectoria::ui
