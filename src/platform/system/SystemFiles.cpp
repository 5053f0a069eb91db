// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <QSaveFile>
#include <QString>
#else
#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace lectoria::system {

namespace {

FileKind KindOfMode(unsigned mode)
{
#ifdef _WIN32
    switch (mode & _S_IFMT) {
    case _S_IFREG:
        return FileKind::Regular;
    case _S_IFDIR:
        return FileKind::Folder;
    case _S_IFCHR:
        return FileKind::Device;
    default:
        return FileKind::Unknown;
    }
#else
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    return FileKind::Unknown;
#endif
}

} // namespace

OpenedFile OpenForReading(const std::string& path)
{
    OpenedFile file;
#ifdef _WIN32
    // Windows has no FIFOs in the file system; a device name (CON, NUL) is refused by its kind.
    struct _stat64 info;
    if (::_stat64(path.c_str(), &info) != 0) {
        file.error = errno;
        file.kind = errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
        return file;
    }
    file.kind = KindOfMode(info.st_mode);
    if (file.kind != FileKind::Regular) {
        return file;
    }
    const int descriptor = ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; fstat then looks
    // at what was opened, not at what the name pointed to a moment before.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
    if (descriptor < 0) {
        file.error = errno;
        file.kind = errno == ENOENT ? FileKind::Missing : errno == EISDIR ? FileKind::Folder : FileKind::Unknown;
        if (file.kind == FileKind::Folder) {
            file.error = 0;
        }
        return file;
    }
#ifndef _WIN32
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        file.error = errno;
        ::close(descriptor);
        return file;
    }
    file.kind = KindOfMode(info.st_mode);
    if (file.kind != FileKind::Regular) {
        ::close(descriptor);
        return file;
    }
    // Reads of a regular file wait for the disk as usual.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
#endif
    file.size = static_cast<std::int64_t>(info.st_size);
    file.descriptor = descriptor;
    return file;
}

std::int64_t ReadFrom(int descriptor, void* buffer, std::size_t size, int& error)
{
    for (;;) {
#ifdef _WIN32
        const auto count = ::_read(descriptor, buffer, static_cast<unsigned>(size));
#else
        const ssize_t count = ::read(descriptor, buffer, size);
#endif
        if (count >= 0) {
            return static_cast<std::int64_t>(count);
        }
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

void CloseDescriptor(int descriptor)
{
    if (descriptor >= 0) {
#ifdef _WIN32
        ::_close(descriptor);
#else
        ::close(descriptor);
#endif
    }
}

FileKind KindOfPath(const std::string& path, int* error)
{
#ifdef _WIN32
    struct _stat64 info;
    const int result = ::_stat64(path.c_str(), &info);
#else
    struct stat info;
    const int result = ::stat(path.c_str(), &info);
#endif
    if (result != 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    }
    return KindOfMode(info.st_mode);
}

int ForEachEntry(const std::string& folder, const std::function<void(std::string_view name, EntryType type)>& visit)
{
#ifdef _WIN32
    std::error_code error;
    const fs::path path(std::u8string(folder.begin(), folder.end()));
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::u8string wide = it->path().filename().u8string();
        const std::string name(wide.begin(), wide.end());
        std::error_code typeError;
        const bool symlink = it->is_symlink(typeError);
        visit(name, symlink ? EntryType::Unknown : it->is_directory(typeError) ? EntryType::Folder : EntryType::NotFolder);
    }
    return error ? error.value() : 0;
#else
    // readdir rather than a directory_iterator: it hands out names without building a path object
    // per file, which is most of what listing a large lesson costs beyond the kernel's own work.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return errno;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const EntryType type = entry->d_type == DT_DIR                                  ? EntryType::Folder
                               : entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK ? EntryType::Unknown
                                                                                        : EntryType::NotFolder;
        visit(entry->d_name, type);
    }
    const int readError = errno;
    ::closedir(dir);
    return readError;
#endif
}

#ifdef _WIN32

// Windows names files in UTF-16 and path text there is UTF-8, so Qt's own files take it whole.
WriteOutcome WriteFileAtomically(const std::string& file, const char* data, std::size_t size)
{
    QSaveFile out(QString::fromUtf8(file));
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        return WriteOutcome{errno, errno == 0 ? out.errorString().toStdString() : std::string()};
    }
    errno = 0;
    if (out.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size) || !out.flush()) {
        const int error = errno;
        const QString why = out.errorString();
        out.cancelWriting();
        out.commit();
        return WriteOutcome{error, error == 0 ? why.toStdString() : std::string()};
    }
    errno = 0;
    if (!out.commit()) {
        return WriteOutcome{errno, errno == 0 ? out.errorString().toStdString() : std::string()};
    }
    return WriteOutcome{};
}

#else

WriteOutcome WriteFileAtomically(const std::string& file, const char* data, std::size_t size)
{
    struct stat existing = {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return WriteOutcome{EISDIR, {}};
    }
    // A file the user made read-only stays as it is, as an editor would leave it.
    if (exists && ::access(file.c_str(), W_OK) != 0) {
        return WriteOutcome{errno, {}};
    }
    std::string temporary = file + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return WriteOutcome{errno, {}};
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return WriteOutcome{error, {}};
    };
    // The new file keeps the old one's permissions; a new one gets what the user's umask allows.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        return fail(errno);
    }
    std::size_t left = size;
    while (left > 0) {
        const ssize_t put = ::write(fd, data, left);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return fail(put < 0 ? errno : ENOSPC);
        }
        data += put;
        left -= static_cast<std::size_t>(put);
    }
    // Only bytes on the disk may replace the old file: a full disk can show at the sync.
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return WriteOutcome{error, {}};
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return WriteOutcome{error, {}};
    }
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return WriteOutcome{};
}

#endif

int RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // Where the system has no such rename, a check just before it leaves only a short window.
    std::error_code error;
    if (fs::exists(fs::symlink_status(fs::path(to), error))) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string MakeUniqueFolder(const std::string& prefix, int& error)
{
    std::vector<char> buffer(prefix.begin(), prefix.end());
    for (int i = 0; i < 6; ++i) {
        buffer.push_back('X');
    }
    buffer.push_back('\0');
#ifdef _WIN32
    // _mktemp_s offers a name that was free a moment ago; _mkdir fails rather than reuse one taken
    // meanwhile, so a few tries settle it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::vector<char> name = buffer;
        if (::_mktemp_s(name.data(), name.size()) != 0) {
            error = errno;
            return {};
        }
        if (::_mkdir(name.data()) == 0) {
            return name.data();
        }
        if (errno != EEXIST) {
            error = errno;
            return {};
        }
    }
    error = EEXIST;
    return {};
#else
    if (::mkdtemp(buffer.data()) == nullptr) {
        error = errno;
        return {};
    }
    return buffer.data();
#endif
}

FolderLookup WriteTimeInFolder(std::string_view folder, std::string_view name, std::int64_t& nanoseconds)
{
#ifdef __unix__
    struct Held
    {
        std::string path;
        int descriptor = -1;
        ~Held()
        {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    };
    thread_local Held held;
    // A file of the same name in a folder moved aside holds the same content, so its time is as
    // good as the one in the folder the path names now.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool fresh = held.descriptor < 0 || held.path != folder || attempt > 0;
        if (fresh) {
            if (held.descriptor >= 0) {
                ::close(held.descriptor);
            }
            held.path = std::string(folder);
            held.descriptor = ::open(held.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (held.descriptor < 0) {
                return FolderLookup::Missing;
            }
        }
        struct stat status
        {};
        if (::fstatat(held.descriptor, std::string(name).c_str(), &status, 0) != 0) {
            if (fresh) {
                return FolderLookup::Missing;
            }
            continue;
        }
        const std::chrono::sys_time<std::chrono::nanoseconds> written(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
        nanoseconds = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::file_clock::from_sys(written).time_since_epoch())
                .count());
        return FolderLookup::Found;
    }
    return FolderLookup::Missing;
#else
    static_cast<void>(folder);
    static_cast<void>(name);
    static_cast<void>(nanoseconds);
    return FolderLookup::Unsupported;
#endif
}

int LockFolder(const std::string& folder)
{
#ifdef _WIN32
    // Windows locks byte ranges of files, not folders; without a lock file of its own (which would
    // show in the book's folder) two imports into one book are not kept apart there.
    static_cast<void>(folder);
    return -1;
#else
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return descriptor;
#endif
}

void UnlockFolder(int handle)
{
#ifndef _WIN32
    if (handle >= 0) {
        ::close(handle);
    }
#else
    static_cast<void>(handle);
#endif
}

} // namespace lectoria::system
