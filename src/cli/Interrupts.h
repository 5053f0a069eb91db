// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <string>

#include <signal.h>

namespace lectoria::cli {

/// While it lives, the termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) first delete the
/// temporary files tracked with it; then, without a cancel flag, they end the process as they
/// would have; with one, they only raise the flag, so that a long command winds down, removes
/// what it made and ends itself through EndBySignal.
class InterruptCleanup
{
public:
    explicit InterruptCleanup(std::atomic<bool>* cancel = nullptr);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    /// The signal that came, or 0.
    int signal() const;
    /// Ends the process by the signal that came, as its default action does; returns when none came.
    void EndBySignal() const;
};

/// Blocks the termination signals while it lives, so that a file made and tracked in its scope is
/// never left between the two steps.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

/// Adds a file for the termination signals to delete (a few at a time); false when no slot is free.
bool TrackTemporaryFile(const std::string& path);
/// Stops tracking a file (once it was renamed into place or deleted).
void ForgetTemporaryFile(const std::string& path);

} // namespace lectoria::cli
