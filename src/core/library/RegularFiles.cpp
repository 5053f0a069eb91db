// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RegularFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace lectoria::library {

namespace {

FileKind KindOfMode(unsigned mode)
{
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
#ifndef _WIN32
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
#else
    if ((mode & _S_IFMT) == _S_IFCHR) {
        return FileKind::Device;
    }
#endif
    return FileKind::Unknown;
}

std::string Megabytes(std::int64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

std::string KindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular:
        return "is a regular file";
    case FileKind::Missing:
        return "does not exist";
    case FileKind::Folder:
        return "is a folder, not a regular file";
    case FileKind::Fifo:
        return "is a FIFO (named pipe), not a regular file";
    case FileKind::Device:
        return "is a device, not a regular file";
    case FileKind::Socket:
        return "is a socket, not a regular file";
    case FileKind::Unknown:
        break;
    }
    return "is not a regular file";
}

std::string KindTextZh(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular:
        return "是普通文件";
    case FileKind::Missing:
        return "文件不存在";
    case FileKind::Folder:
        return "这是一个文件夹，不是普通文件";
    case FileKind::Fifo:
        return "这是命名管道，不是普通文件";
    case FileKind::Device:
        return "这是设备，不是普通文件";
    case FileKind::Socket:
        return "这是套接字，不是普通文件";
    case FileKind::Unknown:
        break;
    }
    return "不是普通文件";
}

std::string RegularFile::reason() const
{
    if (ok()) {
        return std::string();
    }
    if (tooLarge) {
        return "is larger than the " + Megabytes(size) + " allowed";
    }
    if (error != 0) {
        return std::strerror(error);
    }
    return KindText(kind);
}

std::string RegularFile::reasonZh() const
{
    if (ok()) {
        return std::string();
    }
    if (tooLarge) {
        return "文件过大（上限 " + Megabytes(size) + "）";
    }
    if (error == ENOENT) {
        return "文件不存在";
    }
    if (error == EACCES || error == EPERM) {
        return "没有权限";
    }
    if (error != 0) {
        return std::strerror(error);
    }
    return KindTextZh(kind);
}

RegularFile OpenRegularFile(const std::string& path, std::int64_t maxBytes)
{
    RegularFile file;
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
    if (maxBytes >= 0 && file.size > maxBytes) {
        CloseFile(descriptor);
        file.tooLarge = true;
        file.size = maxBytes;
        return file;
    }
    file.descriptor = descriptor;
    return file;
}

void CloseFile(int descriptor)
{
    if (descriptor >= 0) {
#ifdef _WIN32
        ::_close(descriptor);
#else
        ::close(descriptor);
#endif
    }
}

RegularFile ReadRegularFile(const std::string& path, std::int64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    RegularFile file = OpenRegularFile(path, maxBytes);
    if (!file.ok()) {
        return file;
    }
    bytes.resize(static_cast<std::size_t>(file.size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; a limit still holds.
            if (maxBytes >= 0 && static_cast<std::int64_t>(filled) >= maxBytes) {
                char probe;
#ifdef _WIN32
                const auto extra = ::_read(file.descriptor, &probe, 1);
#else
                const ssize_t extra = ::read(file.descriptor, &probe, 1);
#endif
                if (extra > 0) {
                    CloseFile(file.descriptor);
                    bytes.clear();
                    return RegularFile{-1, FileKind::Regular, 0, maxBytes, true};
                }
                break;
            }
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
            if (maxBytes >= 0) {
                bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(maxBytes)));
            }
        }
#ifdef _WIN32
        const auto count =
            ::_read(file.descriptor, bytes.data() + filled, static_cast<unsigned>(bytes.size() - filled));
#else
        const ssize_t count = ::read(file.descriptor, bytes.data() + filled, bytes.size() - filled);
#endif
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            CloseFile(file.descriptor);
            bytes.clear();
            return RegularFile{-1, FileKind::Regular, error, 0, false};
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    CloseFile(file.descriptor);
    file.descriptor = -1;
    return file;
}

FileKind KindOf(const std::string& path, int* error)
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

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error) && !error;
}

bool ProcessAlive(long pid)
{
    if (pid <= 0) {
        return false;
    }
#ifdef _WIN32
    return true;
#else
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

} // namespace lectoria::library
