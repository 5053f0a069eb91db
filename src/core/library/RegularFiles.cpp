// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RegularFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "SystemProcess.h"

namespace lectoria::library {

namespace {

// Whole mebibytes, rounded down by the shift: 16 << 20 gives "16 MB", and 1,572,864 bytes gives "1
// MB".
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

// The checks run in a fixed order. A size past the limit comes first, because OpenRegularFile
// marks it on a regular file with error 0. Next comes the system's error number as strerror text,
// and only then the kind.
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
    // Only a missing file and refused access get their own Chinese words; any other error number
    // falls back to strerror's text.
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
    // The kind and error are copied whether or not the open succeeded, so a refused path still
    // says why; size stays 0 then.
    const system::OpenedFile opened = system::OpenForReading(path);
    RegularFile file;
    file.kind = opened.kind;
    file.error = opened.error;
    if (opened.descriptor < 0) {
        return file;
    }
    file.size = opened.size;
    // A negative limit admits any size; a limit of 0 admits only empty files.
    if (maxBytes >= 0 && file.size > maxBytes) {
        // The descriptor is closed here, so a too-large result hands the caller nothing to close.
        CloseFile(opened.descriptor);
        file.tooLarge = true;
        // The limit replaces the measured size, so reason() names the limit: with
        // kMaxNoteFileBytes a 20 MB file reads "is larger than the 8 MB allowed".
        file.size = maxBytes;
        return file;
    }
    file.descriptor = opened.descriptor;
    return file;
}

void CloseFile(int descriptor)
{
    system::CloseDescriptor(descriptor);
}

RegularFile ReadRegularFile(const std::string& path, std::int64_t maxBytes, std::string& bytes)
{
    bytes.clear();
    RegularFile file = OpenRegularFile(path, maxBytes);
    if (!file.ok()) {
        return file;
    }
    // The buffer starts at the fstat size; a file reported as 0 bytes is still read, through the
    // growth step below.
    bytes.resize(static_cast<std::size_t>(file.size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; a limit still holds.
            if (maxBytes >= 0 && static_cast<std::int64_t>(filled) >= maxBytes) {
                // Reaching the limit exactly is allowed and one more byte decides: any byte read
                // makes the file too large, while 0 or a failed probe ends the read normally.
                char probe;
                int ignored = 0;
                const std::int64_t extra = system::ReadFrom(file.descriptor, &probe, 1, ignored);
                if (extra > 0) {
                    CloseFile(file.descriptor);
                    bytes.clear();
                    return RegularFile{-1, FileKind::Regular, 0, maxBytes, true};
                }
                break;
            }
            // The buffer doubles, from at least 4096, and is then clipped to the limit: a 0-byte
            // report with an 8 MB limit grows 4096, 8192, … up to 8,388,608.
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
            if (maxBytes >= 0) {
                bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(maxBytes)));
            }
        }
        int error = 0;
        const std::int64_t count = system::ReadFrom(file.descriptor, bytes.data() + filled, bytes.size() - filled, error);
        if (count < 0) {
            CloseFile(file.descriptor);
            bytes.clear();
            // A read error keeps kind Regular but sets the error number, so ok() is false and
            // reason() gives strerror's text.
            return RegularFile{-1, FileKind::Regular, error, 0, false};
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    // Trims to the bytes actually read; `size` keeps the fstat value, which may differ when the
    // file changed meanwhile.
    bytes.resize(filled);
    CloseFile(file.descriptor);
    // Marks the descriptor as closed so the caller does not close it a second time.
    file.descriptor = -1;
    return file;
}

FileKind KindOf(const std::string& path, int* error)
{
    return system::KindOfPath(path, error);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    // With an error_code, a path that does not exist makes equivalent report an error instead of
    // throwing, so the result is false.
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error) && !error;
}

bool ProcessAlive(long pid)
{
    return system::ProcessAlive(pid);
}

} // namespace lectoria::library
