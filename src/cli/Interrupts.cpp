// SPDX-License-Identifier: GPL-3.0-or-later
#include "Interrupts.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace lectoria::cli {

namespace {

// The handled signals; g_previous keeps one saved action per entry in the same order, which is how
// the destructor puts each one back.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSlots = 4;
// Each slot's size including the terminating NUL, so a path of 4096 characters or more cannot be
// tracked.
constexpr std::size_t kPathBytes = 4096;

// Written only outside the handler and only while the slot is free; the handler reads a slot
// only while its flag says it is in use.
char g_paths[kSlots][kPathBytes];
std::atomic<bool> g_used[kSlots];
// Null unless an InterruptCleanup was given a flag; while it is set, OnSignal raises it instead of
// ending the process.
std::atomic<std::atomic<bool>*> g_cancel{nullptr};
volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

// The handler loads and stores these atomics, which a signal handler may do only when they need no
// lock.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<std::atomic<bool>*>::is_always_lock_free,
              "the signal handler uses these atomics");

// Unlinks every tracked file, then either raises the cancel flag and returns, or restores the
// default action and raises the signal again. The constructor's mask keeps that signal blocked
// while the handler runs, so the raise takes effect once the handler returns. errno is saved and
// restored because unlink can change it under the interrupted code.
void OnSignal(int signal)
{
    const int saved = errno;
    g_signal = signal;
    for (int i = 0; i < kSlots; ++i) {
        if (g_used[i].load()) {
            ::unlink(g_paths[i]);
        }
    }
    if (std::atomic<bool>* cancel = g_cancel.load(); cancel != nullptr) {
        cancel->store(true);
        errno = saved;
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

sigset_t TerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

// Saves each signal's current action before installing OnSignal; the handler's mask holds all four
// signals, so a second signal waits until the first handler has finished unlinking.
InterruptCleanup::InterruptCleanup(std::atomic<bool>* cancel)
{
    g_signal = 0;
    g_cancel.store(cancel);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        sigaddset(&action.sa_mask, kSignals[i]);
    }
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        ::sigaction(kSignals[i], nullptr, &g_previous[i]);
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (g_previous[i].sa_handler != SIG_IGN) {
            ::sigaction(kSignals[i], &action, nullptr);
        }
    }
}

InterruptCleanup::~InterruptCleanup()
{
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_cancel.store(nullptr);
}

int InterruptCleanup::signal() const
{
    return g_signal;
}

// Returns at once when no signal came. Otherwise it restores the default action and unblocks the
// signal, since a caller may still hold it through SignalsHeld. The raise then ends the process,
// because ending it is the default action of all four signals.
void InterruptCleanup::EndBySignal() const
{
    const int signal = g_signal;
    if (signal == 0) {
        return;
    }
    ::signal(signal, SIG_DFL);
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

SignalsHeld::SignalsHeld()
{
    // The previous mask goes into m_old, so the destructor restores exactly that mask and nested
    // holds stay correct.
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

// The path is copied with its NUL before the slot is marked in use, so the handler never reads a
// half-written path; tracking the same path twice takes two slots.
bool TrackTemporaryFile(const std::string& path)
{
    if (path.size() >= kPathBytes) {
        return false;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (!g_used[i].load()) {
            std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
            g_used[i].store(true);
            return true;
        }
    }
    return false;
}

// Clears every slot holding this path, so a path tracked twice is forgotten in one call.
void ForgetTemporaryFile(const std::string& path)
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_used[i].load() && path == g_paths[i]) {
            g_used[i].store(false);
        }
    }
}

} // namespace lectoria::cli
