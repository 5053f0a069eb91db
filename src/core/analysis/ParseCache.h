// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/Analysis.h"

struct sqlite3;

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

    std::optional<ParserAnalysis> Find(const std::string& file, std::int64_t modified) const;
    /// False when the cache file could not be written; the analysis is then only not kept.
    bool Store(const std::string& file, std::int64_t modified, const ParserAnalysis& analysis);
    /// Removes the entries of files that no longer exist; returns how many went.
    int DropMissing();
    int Size() const;

    /// The path of the cache file.
    const std::string& Path() const { return m_path; }
    /// True once, after the cache was set aside because another program held its file; false until
    /// that happens again.
    bool TakeNotice();

private:
    ParseCache(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    /// Whether the file may be used now: false while set aside; makes the table when it could not
    /// be made at opening.
    bool Usable() const;
    /// Sets the cache aside when `code` says another program holds the file; returns whether it did.
    bool SetAsideIfBusy(int code) const;

    sqlite3* m_db;
    std::string m_path;
    mutable bool m_tableReady = false;
    mutable std::int64_t m_asideUntilMs = 0; ///< steady-clock time; 0: in use
    mutable bool m_notice = false;
};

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

} // namespace lectoria::analysis
