// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "SystemFiles.h"

namespace lectoria::library {

/// The most a note file may hold: far beyond 9,999 lines of notes, far below what would stall the
/// window while it is read.
inline constexpr std::int64_t kMaxNoteFileBytes = 8 << 20;
/// The most a text or timed-text file for an import may hold (a whole book is a few MB).
inline constexpr std::int64_t kMaxTextFileBytes = 16 << 20;
/// The most one sentence's audio file may hold: minutes of MP3, where a sentence takes seconds.
inline constexpr std::int64_t kMaxSentenceFileBytes = 64 << 20;

/// What a path names, as far as reading or writing it as a file is concerned.
using FileKind = system::FileKind;

/// English words for a kind that is not a regular file ("is a FIFO (named pipe)"), for messages.
std::string KindText(FileKind kind);
/// The same in Chinese, for the window ("是命名管道").
std::string KindTextZh(FileKind kind);

/// An open file that is known to be regular, or why none was opened.
struct RegularFile
{
    int descriptor = -1;
    FileKind kind = FileKind::Unknown;
    int error = 0;         ///< the system's error number when opening or looking failed
    std::int64_t size = 0; ///< the size fstat reported
    bool tooLarge = false; ///< larger than the limit asked for

    bool ok() const { return kind == FileKind::Regular && error == 0 && !tooLarge; }
    /// English reason ("is a FIFO (named pipe), not a regular file", "is larger than 16 MB", strerror).
    std::string reason() const;
    /// The same in Chinese.
    std::string reasonZh() const;
};

/// Opens `path` (links followed) for reading only when it is a regular file of at most `maxBytes`
/// (< 0: any size). The open does not wait for a FIFO's writer, and the kind is checked on the open
/// file itself, so a FIFO, a device such as /dev/zero, a socket or a folder is refused without
/// reading a byte. The caller closes the descriptor (CloseFile).
RegularFile OpenRegularFile(const std::string& path, std::int64_t maxBytes = -1);

/// Closes a descriptor from OpenRegularFile.
void CloseFile(int descriptor);

/// Reads a whole regular file of at most `maxBytes` into `bytes`. On failure `bytes` is empty and
/// the result says why (a file that grows past the limit while read counts as too large).
RegularFile ReadRegularFile(const std::string& path, std::int64_t maxBytes, std::string& bytes);

/// What `path` names now, links followed; `error` gets the system's error number for Unknown.
FileKind KindOf(const std::string& path, int* error = nullptr);

/// Whether both paths name one existing file, however spelt: through a link, a hard link, "./" or
/// "..".
bool SameFile(const std::string& a, const std::string& b);

/// Whether the process `pid` still runs (or cannot be told apart from running).
bool ProcessAlive(long pid);

} // namespace lectoria::library
