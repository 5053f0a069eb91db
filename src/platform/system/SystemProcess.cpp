// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemProcess.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace lectoria::system {

long CurrentProcessId()
{
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

bool ProcessAlive(long pid)
{
    if (pid <= 0) {
        return false;
    }
#ifdef _WIN32
    // Telling would need a process handle; a leftover is then kept rather than removed under a
    // running process.
    return true;
#else
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

fs::path PrivateTemporaryBase()
{
    std::error_code error;
#ifdef _WIN32
    // The temporary folder is already the user's own.
    return fs::temp_directory_path(error);
#else
    // The runtime folder is private to the user; /tmp is shared, so a per-user folder is made there.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime != '\0' && fs::is_directory(fs::path(runtime), error)) {
        return fs::path(runtime);
    }
    return fs::temp_directory_path(error) / ("lectoria-" + std::to_string(::getuid()));
#endif
}

} // namespace lectoria::system
