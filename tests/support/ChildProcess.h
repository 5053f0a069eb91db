// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lectoria::test {

/// A program run as a real child process, its output going to files, so that a test can signal it
/// midway and a child that hangs is killed instead of holding the test.
class ChildProcess
{
public:
    /// How the child ended.
    struct End
    {
        bool timedOut = false; ///< still running at the deadline (then killed)
        int exitCode = -1;     ///< its exit status, -1 when a signal ended it
        int signal = 0;        ///< the signal that ended it, 0 when it exited
        std::string out;
        std::string err;
    };

    /// A variable of the child's environment: set to `value`, or removed when it has none.
    struct Variable
    {
        std::string name;
        std::optional<std::string> value;
    };

    /// Starts `program` with `args` and this process's environment changed by `environment`, in
    /// `workingFolder` when one is given; its standard output and error go to
    /// `outputBase`.out/.err.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outputBase,
                 const std::vector<Variable>& environment = {}, const std::string& workingFolder = {})
        : m_outFile(outputBase + ".out"), m_errFile(outputBase + ".err")
    {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int out = ::open(m_outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(m_errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            // The test's own handlers and mask are not the program's; a signal ignored by whoever
            // started the tests would stay ignored across exec.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
                ::signal(signal, SIG_DFL);
            }
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
                ::_exit(126);
            }
            for (const Variable& variable : environment) {
                if (variable.value) {
                    ::setenv(variable.name.c_str(), variable.value->c_str(), 1);
                } else {
                    ::unsetenv(variable.name.c_str());
                }
            }
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
    }

    ~ChildProcess()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    void Signal(int signal) const { ::kill(m_pid, signal); }

    /// Waits up to `seconds` for the child to end; kills it when it has not.
    End Wait(double seconds)
    {
        End end;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                end.timedOut = true;
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_reaped = true;
        if (!end.timedOut) {
            end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        end.out = Read(m_outFile);
        end.err = Read(m_errFile);
        return end;
    }

    /// Waits up to `seconds` for `ready` to hold, checking every few milliseconds.
    template <typename Condition> static bool WaitFor(Condition ready, double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_outFile;
    std::string m_errFile;
    pid_t m_pid = -1;
    bool m_reaped = false;
};

/// Runs `work` in a forked copy of this process and tells whether it returned true within
/// `seconds`: a call that blocks (on a FIFO) or runs away (reading /dev/zero) fails the test instead
/// of hanging it.
template <typename Work> bool FinishesWithin(double seconds, Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds) + 1);
        ::_exit(work() ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace lectoria::test
