// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "analysis/Analysis.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lectoria::analysis {

/// The parser's findings per sentence file, kept in an SQLite file under the user's data folder and
/// valid while the file keeps its modification time, so that a search over a parsed library parses
/// nothing again.
///
/// Another program may hold the file (a second copy filling it, a backup, an sqlite3 shell left in
/// a transaction). Findings can always be had again, so the cache never waits long for it: after
/// one short wait it is set aside for a while, lookups find nothing and nothing is stored, and the
/// caller parses instead; TakeNotice says so once.
class ParseCache
{
public:
    /// Opens or creates the cache file (and its folder); null with `error` set when that fails. A
    /// file another program holds opens set aside.
    static std::unique_ptr<ParseCache> Open(const std::string& path, std::string& error);
    ~ParseCache();
    ParseCache(const ParseCache&) = delete;
    ParseCache& operator=(const ParseCache&) = delete;

    /// Files are kept under their canonical absolute path (CacheKey), whichever way they are named.
    /// The entries of the last few folders asked for are held in memory, so another program's
    /// change to one of them is seen once that folder is read again.
    std::optional<ParserAnalysis> Find(const std::string& file, std::int64_t modified) const;
    /// False when the cache file could not be written; the analysis is then only not kept. Each
    /// write also looks at two more entries, taken in turn, and drops those whose file is gone, so the
    /// cache sheds removed lessons over time without a scan of every file at start.
    bool Store(const std::string& file, std::int64_t modified, const ParserAnalysis& analysis);
    /// Drops the entry of a file that is gone.
    void Forget(const std::string& file);
    /// Removes the entries of files that no longer exist; returns how many went.
    int DropMissing();
    int Size() const;

    /// The path of the cache file.
    const std::string& Path() const { return m_path; }
    /// True once, after the cache was set aside because another program held its file; false until
    /// that happens again.
    bool TakeNotice();

private:
    struct Statements;
    /// One kept entry as read from the file.
    struct Row
    {
        std::int64_t modified = 0;
        int status = 0;
        std::string message;
        std::string findings;
    };
    /// The entries of one folder's files, by file name.
    struct FolderRows
    {
        std::string folder;
        std::unordered_map<std::string, Row> rows;
    };
    /// How many folders' entries are held at once: a search has one lesson folder under way per
    /// thread.
    static constexpr std::size_t kFoldersHeld = 8;

    ParseCache(sqlite3* db, std::string path);
    /// Entries made before keys were canonical may name a file relative to some working folder;
    /// they can never be found again, so the first opening by this version drops them.
    void DropRelativeKeys();
    /// Drops the entries of missing files among the next few after the last one looked at.
    void SweepSome();
    void ForgetKey(const std::string& key);
    /// The entries of a folder, read in one query the first time it is asked for, since a search
    /// asks for every file of a folder in a row; null when the file could not be read.
    FolderRows* RowsOf(const std::string& folder) const;
    /// Keeps the held entries of a folder in step with a write of ours; `row` null for a removal.
    void Remember(const std::string& key, const Row* row);
    /// Runs a statement that returns no rows and resets it; its result code.
    int Run(sqlite3_stmt* statement) const;
    /// Whether the file may be used now: false while set aside; makes the table when it could not
    /// be made at opening.
    bool Usable() const;
    /// Sets the cache aside when `code` says another program holds the file; returns whether it did.
    bool SetAsideIfBusy(int code) const;

    sqlite3* m_db;
    std::string m_path;
    mutable std::unique_ptr<Statements> m_statements; ///< prepared once the table exists
    mutable std::list<FolderRows> m_held;             ///< the folders asked for last, newest first
    std::int64_t m_sweptUpTo = 0;                     ///< the rowid the last sweep ended at
    mutable bool m_tableReady = false;
    mutable std::int64_t m_asideUntilMs = 0; ///< steady-clock time; 0: in use
    mutable bool m_notice = false;
};

/// The key a file is kept under: its absolute path with the links and dot folders of its folder
/// resolved, so that a library reached through a relative or a linked path shares its entries.
std::string CacheKey(const std::string& file);

/// Where the program keeps its parse cache: the application data folder.
std::string DefaultParseCachePath();

/// The modification time of a file in nanoseconds, or nullopt when it cannot be read.
std::optional<std::int64_t> ModificationTime(const std::string& file);

/// How long the cache waits for a file another program holds, and how long it is then set aside.
inline constexpr int kParseCacheBusyWaitMs = 200;
inline constexpr int kParseCacheAsideMs = 60000;

/// The parser's findings for the sentence of a file: from the cache while the file is unchanged,
/// else parsed and stored. A sentence the parser cannot join is kept too, so it is not tried on
/// every search.
ParserAnalysis AnalyseFile(ParseCache& cache, IParser& parser, const std::string& file, std::string_view sentence);

/// Whether an analysis is kept: not when the parser could not run or ran out of time.
bool WorthKeeping(const ParserAnalysis& analysis);

} // namespace lectoria::analysis
