// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/StagedLesson.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "library/RegularFiles.h"

#include "SystemFiles.h"
#include "SystemProcess.h"

namespace fs = std::filesystem;

namespace lectoria::import {

namespace {

constexpr std::string_view kStagingPrefix = ".import-";
// A staging folder of an earlier version carries no process number; one this old is no longer
// being written.
constexpr auto kStaleAge = std::chrono::hours(24);

// The process that made a staging folder, from its name ".import-PID-XXXXXX"; 0 for the older
// ".import-XXXXXX"; -1 when the name is not a staging folder's.
long StagingOwner(const std::string& name)
{
    if (name.compare(0, kStagingPrefix.size(), kStagingPrefix) != 0) {
        return -1;
    }
    const std::string rest = name.substr(kStagingPrefix.size());
    if (rest.size() == 6) {
        return 0;
    }
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6 ||
        rest.find_first_not_of("0123456789") != dash || dash > 12) {
        return -1;
    }
    return std::stol(rest.substr(0, dash));
}

} // namespace

void RemoveStaleStagedLessons(const std::string& bookDir)
{
    std::error_code error;
    for (fs::directory_iterator it(fs::path(bookDir), error), end; !error && it != end; it.increment(error)) {
        const long owner = StagingOwner(it->path().filename().string());
        std::error_code typeError;
        if (owner < 0 || it->is_symlink(typeError) || !it->is_directory(typeError)) {
            continue;
        }
        bool stale = false;
        if (owner > 0) {
            stale = !library::ProcessAlive(owner);
        } else {
            const auto changed = fs::last_write_time(it->path(), typeError);
            stale = !typeError && fs::file_time_type::clock::now() - changed > kStaleAge;
        }
        if (stale) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

void RemoveStaleStagedLessonsInLibrary(const std::string& libraryRoot)
{
    std::error_code error;
    for (fs::directory_iterator it(fs::path(libraryRoot), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            RemoveStaleStagedLessons(it->path().string());
        }
    }
}

BookLock::BookLock(const std::string& bookDir) : m_handle(system::LockFolder(bookDir)) {}

BookLock::~BookLock()
{
    system::UnlockFolder(m_handle);
}

StagedLesson::~StagedLesson()
{
    if (m_committed) {
        return;
    }
    std::error_code ignored;
    if (!m_path.empty()) {
        fs::remove_all(fs::path(m_path), ignored);
    }
    if (m_createdBook) {
        fs::remove(fs::path(m_bookDir), ignored); // only while still empty
    }
}

bool StagedLesson::Begin(const std::string& bookDir, std::string& failedPath, std::string& error)
{
    m_bookDir = bookDir;
    std::error_code status;
    if (!fs::is_directory(fs::path(bookDir), status)) {
        // Another import may make the same new book at the same moment: a folder made meanwhile is
        // as good as one made here, but only one made here is removed again.
        std::error_code made;
        if (fs::create_directory(fs::path(bookDir), made)) {
            m_createdBook = true;
        } else if (made) {
            failedPath = bookDir;
            error = std::strerror(made.value());
            return false;
        }
    }
    // Imports that were killed (or a window ended without its cleanup) left their folders.
    RemoveStaleStagedLessons(bookDir);
    int madeError = 0;
    m_path = system::MakeUniqueFolder(
        bookDir + "/" + std::string(kStagingPrefix) + std::to_string(system::CurrentProcessId()) + "-", madeError);
    if (m_path.empty()) {
        failedPath = bookDir;
        error = std::strerror(madeError);
        return false;
    }
    // The unique folder is private; a lesson is as readable as the user's other folders.
    std::error_code ignored;
    fs::permissions(fs::path(m_path),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace, ignored);
    return true;
}

StagedLesson::Commit StagedLesson::CommitAs(const std::string& name, std::string& error)
{
    const int result = system::RenameNoReplace(m_path, m_bookDir + "/" + name);
    if (result == 0) {
        m_committed = true;
        return Commit::Done;
    }
    error = std::strerror(result);
    return result == EEXIST || result == ENOTEMPTY ? Commit::Exists : Commit::Failed;
}

} // namespace lectoria::import
