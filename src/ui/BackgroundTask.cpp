// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundTask.h"

#include <QThreadPool>

namespace lectoria::ui {

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    Cancel();
}

void BackgroundTask::Start(Work work)
{
    Cancel();
    // A fresh flag for each run: cancelling the old work just before does not stop this one, and
    // the old worker keeps reading its own, already set, flag.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_done = false;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    // Reports come back through queued calls; the guard drops them once this object is gone.
    QPointer<BackgroundTask> self(this);
    QThreadPool::globalInstance()->start([self, cancel, work = std::move(work)] {
        const Progress report = [self, cancel](int done, int total) {
            PostUnlessCancelled(self, cancel,
                                [done, total](BackgroundTask* task) { emit task->progress(done, total); });
        };
        // Work that returns true but was cancelled meanwhile still reports no finish.
        if (!work(report, *cancel) || cancel->load()) {
            return;
        }
        PostUnlessCancelled(self, cancel, [](BackgroundTask* task) {
            // Set inside the queued call, on the application's thread rather than the worker's,
            // where running() also reads it.
            task->m_done = true;
            emit task->finished();
        });
    });
}

void BackgroundTask::Cancel()
{
    if (m_cancel) {
        m_cancel->store(true);
    }
}

} // namespace lectoria::ui
