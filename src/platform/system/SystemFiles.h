// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

/// The operating system's side of files for core: what std::filesystem does not offer. Error
/// numbers are the <cerrno> values (ENOENT, EACCES, …) on every system.
namespace lectoria::system {

/// What a path names, as far as reading or writing it as a file is concerned.
enum class FileKind
{
    Regular,
    Missing,
    Folder,
    Fifo,
    Device,
    Socket,
    Unknown, ///< it could not be looked at (see the error number)
};

/// A file opened for reading, or why it was not.
struct OpenedFile
{
    int descriptor = -1;   ///< open only when `kind` is Regular and `error` is 0
    FileKind kind = FileKind::Unknown;
    int error = 0;         ///< the error number when opening or looking failed
    std::int64_t size = 0; ///< the size the open file had
};

/// Opens `path` (links followed) for reading, keeping it open only when it is a regular file. The
/// open does not wait for a FIFO's writer and the kind is looked at on the open file itself, so a
/// name swapped meanwhile cannot slip a FIFO or a device past the check.
OpenedFile OpenForReading(const std::string& path);

/// Reads up to `size` bytes, going on after an interruption by a signal: the count (0 at the end),
/// or -1 with `error` set.
std::int64_t ReadFrom(int descriptor, void* buffer, std::size_t size, int& error);

/// Closes a descriptor from OpenForReading; a negative one is left alone.
void CloseDescriptor(int descriptor);

/// What `path` names now, links followed; `error` gets the error number for Unknown.
FileKind KindOfPath(const std::string& path, int* error = nullptr);

/// What a folder listing tells of an entry without looking at it.
enum class EntryType
{
    Folder,
    NotFolder,
    Unknown, ///< a link, or a file system that does not say: look at the path
};

/// Calls `visit` with each name in `folder` ("." and ".." included where the system lists them),
/// without building a path per entry. 0, or the error number when the folder could not be opened
/// or read to its end.
int ForEachEntry(const std::string& folder, const std::function<void(std::string_view name, EntryType type)>& visit);

/// How writing a file ended: `error` 0 when it was written, else its error number and, where the
/// system gives none, a description in `detail`.
struct WriteOutcome
{
    int error = 0;
    std::string detail;
    bool ok() const { return error == 0 && detail.empty(); }
};

/// Replaces `file` with `size` bytes so that it holds either the old or the whole new content:
/// written to a temporary file beside it, flushed to the disk, then renamed over it. An existing
/// file keeps its permissions; a read-only one or a folder is refused.
WriteOutcome WriteFileAtomically(const std::string& file, const char* data, std::size_t size);

/// Renames `from` to `to` unless `to` exists, atomically where the system allows it: 0, or the
/// error number (EEXIST or ENOTEMPTY when `to` is there).
int RenameNoReplace(const std::string& from, const std::string& to);

/// Makes a new folder named `prefix` followed by six unique characters, which only the user can
/// enter; its path, or empty with `error` set.
std::string MakeUniqueFolder(const std::string& prefix, int& error);

/// How a look-up in a folder held open ended.
enum class FolderLookup
{
    Found,
    Missing,     ///< neither the folder held open nor the one the path names now has the file
    Unsupported, ///< the system cannot look files up in an open folder: look at the whole path
};

/// The last write time of `name` in `folder` (an absolute path), in nanoseconds of
/// std::filesystem's file clock, as last_write_time counts it. The folder stays open on the calling
/// thread for the next name in it; when it was removed or replaced since, a name not found there is
/// looked for once more in the folder the path names now.
FolderLookup WriteTimeInFolder(std::string_view folder, std::string_view name, std::int64_t& nanoseconds);

/// Takes an exclusive lock on `folder`, waiting while another process holds it; the lock ends with
/// UnlockFolder or the process. A handle, or -1 when no lock could be taken.
int LockFolder(const std::string& folder);
void UnlockFolder(int handle);

} // namespace lectoria::system
