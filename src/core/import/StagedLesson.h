// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lectoria::import {

/// Deletes the staging folders in a book folder that no running import owns: those of processes that
/// have ended, and those of an earlier version older than a day.
void RemoveStaleStagedLessons(const std::string& bookDir);

/// The same in every book folder of a library. The window does it when it opens a library, so
/// that what a killed import left goes even when nothing is imported into that book again.
void RemoveStaleStagedLessonsInLibrary(const std::string& libraryRoot);

/// Holds a book folder's lock while it lives, so that imports in several processes take lesson
/// numbers one after another (waits for another holder).
class BookLock
{
public:
    explicit BookLock(const std::string& bookDir);
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

private:
    int m_handle = -1;
};

/// A lesson folder being built: a hidden temporary folder inside the book folder (".import-PID-XXXXXX") that becomes
/// the lesson by one rename, or disappears (with a book folder made for it) when it is not committed.
class StagedLesson
{
public:
    enum class Commit
    {
        Done,
        Exists, ///< a folder of that name is already there; nothing was replaced
        Failed,
    };

    StagedLesson() = default;
    ~StagedLesson();
    StagedLesson(const StagedLesson&) = delete;
    StagedLesson& operator=(const StagedLesson&) = delete;

    /// Creates the book folder when missing, then the temporary folder in it. On failure `error`
    /// holds the system's reason and `failedPath` the folder that could not be made.
    bool Begin(const std::string& bookDir, std::string& failedPath, std::string& error);

    /// The temporary folder, ending without a separator.
    const std::string& path() const { return m_path; }

    /// Renames the temporary folder to bookDir/name, never over an existing folder.
    Commit CommitAs(const std::string& name, std::string& error);

private:
    std::string m_bookDir;
    std::string m_path;
    bool m_createdBook = false;
    bool m_committed = false;
};

} // namespace lectoria::import
