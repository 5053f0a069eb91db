// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace lectoria::system {

/// This process's number, as temporary and staging names carry it.
long CurrentProcessId();

/// Whether the process `pid` still runs (or cannot be told apart from running).
bool ProcessAlive(long pid);

/// A folder for temporary files that other users cannot enter or swap files in: the user's runtime
/// folder where there is one, else a folder of the user's own under the system's temporary folder
/// (which the caller makes).
std::filesystem::path PrivateTemporaryBase();

} // namespace lectoria::system
