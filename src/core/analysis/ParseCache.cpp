// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ParseCache.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include <QStandardPaths>
#include <QString>

#include <sqlite3.h>

namespace lectoria::analysis {

namespace {

// Findings as "topic TAB words" lines; neither part holds a line break or a tab.
std::string Serialise(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& finding : findings) {
        text += finding.topic + '\t' + finding.words + '\n';
    }
    return text;
}

std::vector<Finding> Deserialise(std::string_view text)
{
    std::vector<Finding> findings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            findings.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return findings;
}

/// One prepared statement, finalised however the scope ends.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    explicit operator bool() const { return m_statement != nullptr; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS parses (file TEXT PRIMARY KEY, modified INTEGER "
                                     "NOT NULL, status INTEGER NOT NULL, message TEXT NOT NULL, findings TEXT NOT NULL)";

std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string() : std::string(text);
}

} // namespace

std::unique_ptr<ParseCache> ParseCache::Open(const std::string& path, std::string& error)
{
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ignored);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open the parse cache '" + path + "': " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kParseCacheBusyWaitMs);
    // Findings can always be had again by parsing, so a commit need not wait for the disk; the
    // write-ahead log keeps the file whole if the program stops halfway. (A held file keeps its
    // journal mode until a later start.)
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    std::unique_ptr<ParseCache> cache(new ParseCache(db, path));
    char* message = nullptr;
    const int made = sqlite3_exec(db, kCreateTable, nullptr, nullptr, &message);
    if (made != SQLITE_OK && !cache->SetAsideIfBusy(made)) {
        error = "cannot use the parse cache '" + path + "': " + (message != nullptr ? message : "unknown error");
        sqlite3_free(message);
        return nullptr;
    }
    sqlite3_free(message);
    cache->m_tableReady = made == SQLITE_OK;
    return cache;
}

bool ParseCache::SetAsideIfBusy(int code) const
{
    const int primary = code & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) {
        return false;
    }
    if (m_asideUntilMs == 0) {
        m_notice = true;
    }
    m_asideUntilMs = NowMs() + kParseCacheAsideMs;
    return true;
}

bool ParseCache::Usable() const
{
    if (m_asideUntilMs != 0) {
        if (NowMs() < m_asideUntilMs) {
            return false;
        }
        m_asideUntilMs = 0;
    }
    if (!m_tableReady) {
        const int made = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
        if (made != SQLITE_OK) {
            SetAsideIfBusy(made);
            return false;
        }
        m_tableReady = true;
    }
    return true;
}

bool ParseCache::TakeNotice()
{
    const bool notice = m_notice;
    m_notice = false;
    return notice;
}

ParseCache::~ParseCache()
{
    sqlite3_close(m_db);
}

std::optional<ParserAnalysis> ParseCache::Find(const std::string& file, std::int64_t modified) const
{
    if (!Usable()) {
        return std::nullopt;
    }
    const Statement statement(m_db, "SELECT status, message, findings FROM parses WHERE file = ?1 AND modified = ?2");
    if (!statement) {
        SetAsideIfBusy(sqlite3_errcode(m_db));
        return std::nullopt;
    }
    sqlite3_bind_text(statement.get(), 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement.get(), 2, modified);
    if (const int step = sqlite3_step(statement.get()); step != SQLITE_ROW) {
        SetAsideIfBusy(step);
        return std::nullopt;
    }
    ParserAnalysis analysis;
    analysis.status = static_cast<ParseStatus>(sqlite3_column_int(statement.get(), 0));
    analysis.message = Column(statement.get(), 1);
    analysis.findings = Deserialise(Column(statement.get(), 2));
    return analysis;
}

bool ParseCache::Store(const std::string& file, std::int64_t modified, const ParserAnalysis& analysis)
{
    if (!Usable()) {
        return false;
    }
    const Statement statement(m_db, "INSERT OR REPLACE INTO parses (file, modified, status, message, findings) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!statement) {
        SetAsideIfBusy(sqlite3_errcode(m_db));
        return false;
    }
    const std::string findings = Serialise(analysis.findings);
    sqlite3_bind_text(statement.get(), 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement.get(), 2, modified);
    sqlite3_bind_int(statement.get(), 3, static_cast<int>(analysis.status));
    sqlite3_bind_text(statement.get(), 4, analysis.message.c_str(), static_cast<int>(analysis.message.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.get(), 5, findings.c_str(), static_cast<int>(findings.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement.get());
    SetAsideIfBusy(step);
    return step == SQLITE_DONE;
}

int ParseCache::DropMissing()
{
    if (!Usable()) {
        return 0;
    }
    std::vector<std::string> missing;
    {
        const Statement statement(m_db, "SELECT file FROM parses");
        while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
            std::string file = Column(statement.get(), 0);
            std::error_code error;
            if (!std::filesystem::exists(std::filesystem::path(file), error) && !error) {
                missing.push_back(std::move(file));
            }
        }
    }
    int dropped = 0;
    for (const std::string& file : missing) {
        const Statement statement(m_db, "DELETE FROM parses WHERE file = ?1");
        sqlite3_bind_text(statement.get(), 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
        const int step = statement ? sqlite3_step(statement.get()) : sqlite3_errcode(m_db);
        if (step == SQLITE_DONE) {
            ++dropped;
        } else if (SetAsideIfBusy(step)) {
            break;
        }
    }
    return dropped;
}

int ParseCache::Size() const
{
    if (!Usable()) {
        return 0;
    }
    const Statement statement(m_db, "SELECT COUNT(*) FROM parses");
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
}

std::string DefaultParseCachePath()
{
    // Beside the user's library and named the same whichever program (window or command line)
    // asks, so that both share what was parsed.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (std::filesystem::path(folder.toStdString()) / "Lectoria" / "parses.sqlite").string();
}

std::optional<std::int64_t> ModificationTime(const std::string& file)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(file), error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

ParserAnalysis AnalyseFile(ParseCache& cache, IParser& parser, const std::string& file, std::string_view sentence)
{
    const std::optional<std::int64_t> modified = ModificationTime(file);
    if (modified) {
        if (std::optional<ParserAnalysis> kept = cache.Find(file, *modified)) {
            return *kept;
        }
    }
    ParserAnalysis analysis = AnalyseByParser(parser, sentence);
    // A parser that could not run or ran out of time may do better next time.
    if (modified && (analysis.status == ParseStatus::Complete || analysis.status == ParseStatus::NoCompleteLinkage)) {
        cache.Store(file, *modified, analysis);
    }
    return analysis;
}

} // namespace lectoria::analysis
