// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ParseCache.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include <QStandardPaths>
#include <QString>

#include <sqlite3.h>

#include "SystemFiles.h"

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

/// Resets a kept statement and its bindings however the scope ends, so that it holds no lock on
/// the file between two uses.
class InUse
{
public:
    explicit InUse(sqlite3_stmt* statement) : m_statement(statement) {}
    ~InUse()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

/// How many entries one write looks at for files that are gone: enough to go round the whole
/// cache while it is filled, little beside a parse (a sentence file looked up each).
constexpr int kSweepPerStore = 2;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS parses (file TEXT PRIMARY KEY, modified INTEGER "
    "NOT NULL, status INTEGER NOT NULL, message TEXT NOT NULL, findings TEXT NOT NULL)";

/// Whether a key names a file the way CacheKey does: by an absolute path.
bool IsAbsoluteKey(const std::string& key)
{
    return std::filesystem::path(key).is_absolute();
}

std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string() : std::string(text);
}

} // namespace

/// The statements every look-up and write uses, prepared once: preparing them for each sentence
/// cost a tenth of a search whose findings were all kept.
struct ParseCache::Statements
{
    Statement folder;
    Statement store;
    Statement forget;
    Statement sweep;

    explicit Statements(sqlite3* db)
        : folder(db, "SELECT file, modified, status, message, findings FROM parses WHERE file >= ?1 AND file < ?2"),
          store(db, "INSERT OR REPLACE INTO parses (file, modified, status, message, findings) "
                    "VALUES (?1, ?2, ?3, ?4, ?5)"),
          forget(db, "DELETE FROM parses WHERE file = ?1"),
          sweep(db, "SELECT rowid, file FROM parses WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
    {}
    bool Ready() const { return folder && store && forget && sweep; }
};

ParseCache::ParseCache(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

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
    if (cache->m_tableReady) {
        cache->DropRelativeKeys();
    }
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
    if (!m_statements) {
        auto statements = std::make_unique<Statements>(m_db);
        if (!statements->Ready()) {
            SetAsideIfBusy(sqlite3_errcode(m_db));
            return false;
        }
        m_statements = std::move(statements);
    }
    return true;
}

void ParseCache::DropRelativeKeys()
{
    // user_version 1: every key is a canonical absolute path.
    int version = -1;
    {
        const Statement statement(m_db, "PRAGMA user_version");
        if (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
            version = sqlite3_column_int(statement.get(), 0);
        }
    }
    if (version != 0) {
        return;
    }
    std::vector<std::string> relative;
    {
        const Statement statement(m_db, "SELECT file FROM parses");
        while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
            if (std::string file = Column(statement.get(), 0); !IsAbsoluteKey(file)) {
                relative.push_back(std::move(file));
            }
        }
    }
    if (const int begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); begun != SQLITE_OK) {
        SetAsideIfBusy(begun); // another program holds the file; a later opening tries again
        return;
    }
    const Statement forget(m_db, "DELETE FROM parses WHERE file = ?1");
    bool done = static_cast<bool>(forget);
    for (const std::string& file : relative) {
        if (!done) {
            break;
        }
        BindText(forget.get(), 1, file);
        done = sqlite3_step(forget.get()) == SQLITE_DONE;
        sqlite3_reset(forget.get());
    }
    if (done && sqlite3_exec(m_db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return;
    }
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

int ParseCache::Run(sqlite3_stmt* statement) const
{
    const InUse use(statement);
    return sqlite3_step(statement);
}

bool ParseCache::TakeNotice()
{
    const bool notice = m_notice;
    m_notice = false;
    return notice;
}

ParseCache::~ParseCache()
{
    m_statements.reset(); // finalised before the connection closes
    sqlite3_close(m_db);
}

namespace {

constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

/// A key's folder and file name.
std::pair<std::string_view, std::string_view> SplitKey(std::string_view key)
{
    const std::size_t slash = key.rfind(kSeparator);
    if (slash == std::string_view::npos) {
        return {std::string_view(), key};
    }
    return {key.substr(0, slash), key.substr(slash + 1)};
}

} // namespace

ParseCache::FolderRows* ParseCache::RowsOf(const std::string& folder) const
{
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        if (held->folder == folder) {
            m_held.splice(m_held.begin(), m_held, held);
            return &m_held.front();
        }
    }
    FolderRows read;
    read.folder = folder;
    // Every key below the folder sorts between "FOLDER/" and "FOLDER0" ('0' follows '/'), and
    // only the files directly in it are taken.
    const std::string from = folder + kSeparator;
    const std::string to = folder + static_cast<char>(kSeparator + 1);
    sqlite3_stmt* const statement = m_statements->folder.get();
    const InUse use(statement);
    BindText(statement, 1, from);
    BindText(statement, 2, to);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::string key = Column(statement, 0);
        const std::string_view name = std::string_view(key).substr(from.size());
        if (name.find(kSeparator) != std::string_view::npos) {
            continue;
        }
        Row row;
        row.modified = sqlite3_column_int64(statement, 1);
        row.status = sqlite3_column_int(statement, 2);
        row.message = Column(statement, 3);
        row.findings = Column(statement, 4);
        read.rows.emplace(std::string(name), std::move(row));
    }
    if (step != SQLITE_DONE) {
        SetAsideIfBusy(step);
        return nullptr;
    }
    m_held.push_front(std::move(read));
    if (m_held.size() > kFoldersHeld) {
        m_held.pop_back();
    }
    return &m_held.front();
}

void ParseCache::Remember(const std::string& key, const Row* row)
{
    const auto [folder, name] = SplitKey(key);
    for (FolderRows& held : m_held) {
        if (held.folder == folder) {
            if (row != nullptr) {
                held.rows[std::string(name)] = *row;
            } else {
                held.rows.erase(std::string(name));
            }
            return;
        }
    }
}

std::optional<ParserAnalysis> ParseCache::Find(const std::string& file, std::int64_t modified) const
{
    if (!Usable()) {
        return std::nullopt;
    }
    const std::string key = CacheKey(file);
    const auto [folder, name] = SplitKey(key);
    const FolderRows* held = RowsOf(std::string(folder));
    if (held == nullptr) {
        return std::nullopt;
    }
    const auto found = held->rows.find(std::string(name));
    if (found == held->rows.end() || found->second.modified != modified) {
        return std::nullopt;
    }
    ParserAnalysis analysis;
    analysis.status = static_cast<ParseStatus>(found->second.status);
    analysis.message = found->second.message;
    analysis.findings = Deserialise(found->second.findings);
    return analysis;
}

bool ParseCache::Store(const std::string& file, std::int64_t modified, const ParserAnalysis& analysis)
{
    if (!Usable()) {
        return false;
    }
    const std::string key = CacheKey(file);
    Row row{modified, static_cast<int>(analysis.status), analysis.message, Serialise(analysis.findings)};
    int step = SQLITE_OK;
    {
        sqlite3_stmt* const statement = m_statements->store.get();
        const InUse use(statement);
        BindText(statement, 1, key);
        sqlite3_bind_int64(statement, 2, modified);
        sqlite3_bind_int(statement, 3, row.status);
        BindText(statement, 4, row.message);
        BindText(statement, 5, row.findings);
        step = sqlite3_step(statement);
    }
    if (SetAsideIfBusy(step) || step != SQLITE_DONE) {
        return false;
    }
    Remember(key, &row);
    // The same file under the name it was asked by, as an older version kept it: one entry is enough.
    if (key != file) {
        ForgetKey(file);
    }
    SweepSome();
    return true;
}

void ParseCache::Forget(const std::string& file)
{
    if (Usable()) {
        ForgetKey(CacheKey(file));
    }
}

void ParseCache::ForgetKey(const std::string& key)
{
    sqlite3_stmt* const statement = m_statements->forget.get();
    BindText(statement, 1, key);
    if (const int step = Run(statement); step == SQLITE_DONE) {
        Remember(key, nullptr);
    } else {
        SetAsideIfBusy(step);
    }
}

void ParseCache::SweepSome()
{
    std::vector<std::string> missing;
    int seen = 0;
    {
        sqlite3_stmt* const statement = m_statements->sweep.get();
        const InUse use(statement);
        sqlite3_bind_int64(statement, 1, m_sweptUpTo);
        sqlite3_bind_int(statement, 2, kSweepPerStore);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++seen;
            m_sweptUpTo = sqlite3_column_int64(statement, 0);
            std::string file = Column(statement, 1);
            std::error_code error;
            if (!std::filesystem::exists(std::filesystem::path(file), error) && !error) {
                missing.push_back(std::move(file));
            }
        }
    }
    if (seen < kSweepPerStore) {
        m_sweptUpTo = 0; // round again from the oldest
    }
    for (const std::string& file : missing) {
        ForgetKey(file);
        if (!Usable()) {
            return;
        }
    }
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
        BindText(m_statements->forget.get(), 1, file);
        const int step = Run(m_statements->forget.get());
        if (step == SQLITE_DONE) {
            Remember(file, nullptr);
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

std::string CacheKey(const std::string& file)
{
    namespace fs = std::filesystem;
    const auto [folderText, name] = SplitKey(file);
    const fs::path folder = folderText.empty() ? fs::path(".") : fs::path(folderText);
    // A search asks for every file of one lesson folder in a row: the folder is resolved once. (A
    // relative folder depends on the working folder, so it is resolved every time.)
    thread_local std::string lastFolder;
    thread_local std::string lastResolved;
    if (folderText != lastFolder || lastResolved.empty() || !folder.is_absolute()) {
        std::error_code error;
        fs::path resolved = fs::canonical(folder, error);
        if (error) {
            // A folder that is gone: its lexical absolute form, which a later lookup computes alike.
            resolved = fs::absolute(folder, error).lexically_normal();
            if (error) {
                return file;
            }
        }
        lastFolder = std::string(folderText);
        lastResolved = resolved.string();
        if (!lastResolved.empty() && lastResolved.back() == kSeparator) {
            lastResolved.pop_back(); // the root folder
        }
    }
    std::string key;
    key.reserve(lastResolved.size() + 1 + name.size());
    key.append(lastResolved).push_back(kSeparator);
    key.append(name);
    return key;
}

std::optional<std::int64_t> ModificationTime(const std::string& file)
{
    // A search asks for every file of a lesson folder in a row, and looking each one up by its
    // whole path was a fifth of a search whose findings were all kept: the folder is opened once
    // per thread and the files are looked up in it.
    const auto [folderText, name] = SplitKey(file);
    if (!folderText.empty() && folderText.front() == kSeparator && !name.empty()) {
        std::int64_t written = 0;
        switch (system::WriteTimeInFolder(folderText, name, written)) {
        case system::FolderLookup::Found:
            return written;
        case system::FolderLookup::Missing:
            return std::nullopt;
        case system::FolderLookup::Unsupported:
            break;
        }
    }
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
    } else {
        cache.Forget(file);
    }
    ParserAnalysis analysis = AnalyseByParser(parser, sentence);
    if (modified && WorthKeeping(analysis)) {
        cache.Store(file, *modified, analysis);
    }
    return analysis;
}

bool WorthKeeping(const ParserAnalysis& analysis)
{
    // A parser that could not run or ran out of time may do better next time.
    return analysis.status == ParseStatus::Complete || analysis.status == ParseStatus::NoCompleteLinkage;
}

} // namespace lectoria::analysis
