// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/LessonWalk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace lectoria::search {

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

} // namespace

int WalkThreads(int wanted)
{
    if (wanted > 0) {
        return wanted;
    }
    // The cores this process may run on, not all the machine has: a second thread pinned to the
    // same core as the first only adds hand-overs.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool WalkLessons(int total, int threads, const std::function<void(int worker, int lesson)>& visit,
                 const std::function<void(int done, int total)>& progress, const std::atomic<bool>* cancel)
{
    if (progress) {
        progress(0, total);
    }
    threads = std::clamp(threads, 1, std::max(1, total));
    if (threads == 1) {
        for (int lesson = 0; lesson < total; ++lesson) {
            if (Cancelled(cancel)) {
                return false;
            }
            visit(0, lesson);
            if (progress) {
                progress(lesson + 1, total);
            }
        }
        return true;
    }

    std::atomic<int> nextLesson{0};
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = threads;
    // Workers wake the reporting thread only when the last of them ends; in between it looks at
    // the count a few hundred times a second. Waking it per lesson cost a hand-over per lesson,
    // which on a single core is a pair of context switches each time.
    auto work = [&](int worker) {
        for (int lesson = nextLesson++; lesson < total && !stop.load(std::memory_order_relaxed);
             lesson = nextLesson++) {
            if (Cancelled(cancel)) {
                break;
            }
            visit(worker, lesson);
            done.fetch_add(1, std::memory_order_release);
        }
        const std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) {
            finished.notify_one();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back(work, worker);
    }
    // The caller's thread only reports, so that progress arrives in order and on one thread.
    int reported = 0;
    bool complete = true;
    constexpr auto kLookEvery = std::chrono::milliseconds(5);
    while (reported < total) {
        bool ended = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ended = finished.wait_for(lock, kLookEvery, [&] { return running == 0; });
        }
        const int now = done.load(std::memory_order_acquire);
        if (Cancelled(cancel)) {
            complete = false;
            break;
        }
        while (reported < now) {
            ++reported;
            if (progress) {
                progress(reported, total);
            }
            if (reported < total && Cancelled(cancel)) {
                complete = false;
                break;
            }
        }
        // Workers that all stopped short saw the cancel, whatever it says now.
        if (!complete || (ended && reported < total)) {
            complete = false;
            break;
        }
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    return complete;
}

} // namespace lectoria::search
