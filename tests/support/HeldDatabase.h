// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lectoria::test {

/// Another program holding an SQLite file in a write transaction, as a second copy filling the
/// parse cache or an sqlite3 shell left in BEGIN does: a child process that takes the lock and
/// keeps it until this object goes.
class HeldDatabase
{
public:
    enum class Hold
    {
        Writing,   ///< BEGIN IMMEDIATE and a write in whatever journal mode the file has: writers wait
        Exclusive, ///< a rollback-journal file locked EXCLUSIVE: readers wait as well
    };

    HeldDatabase(const std::string& path, Hold hold)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0) {
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(m_release[1]);
            sqlite3* db = nullptr;
            const char* sql = hold == Hold::Writing
                                  ? "CREATE TABLE IF NOT EXISTS other (x); BEGIN IMMEDIATE; INSERT INTO other VALUES (1);"
                                  : "PRAGMA journal_mode=DELETE; CREATE TABLE IF NOT EXISTS other (x); "
                                    "BEGIN EXCLUSIVE; INSERT INTO other VALUES (1);";
            const bool held = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = held ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char ignored = 0;
            (void)!::read(m_release[0], &ignored, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char answer = 0;
        m_held = m_child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~HeldDatabase() { Release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool held() const { return m_held; }

    void Release()
    {
        if (m_child > 0) {
            ::close(m_release[1]);
            int status = 0;
            ::waitpid(m_child, &status, 0);
            m_child = -1;
        }
    }

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
    bool m_held = false;
};

} // namespace lectoria::test
