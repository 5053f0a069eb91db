// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary/WordBook.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include "dictionary/DictionaryFormat.h"

namespace lectoria::dictionary {

namespace {

// Fields are kept on one line each: a tab, line break or backslash inside one is escaped.
std::string Escape(const std::string& field)
{
    // A field holding a, tab, b is written as a, backslash, t, b, and a lone backslash is doubled
    // so that Unescape can tell it apart from an escape; this keeps each word on one line and each
    // field between its own tabs.
    std::string out;
    for (const char c : field) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses Escape: a backslash takes the next character, turning t, n and r back into tab and line
// breaks and any other character (such as a second backslash) into itself; a backslash at the very
// end of the field has no partner and is kept.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Splits on raw tabs only, which Escape never leaves inside a field, then unescapes each piece; it
// always yields at least one field, so an empty line gives one empty field and "a" followed by a
// tab gives "a" and "".
std::vector<std::string> SplitTabs(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            Unescape(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Five fields per word, in the fixed order that ReadFile reads back by position; every line, the
// last included, ends with a line break.
std::string Serialise(const std::vector<KeptWord>& words)
{
    std::string bytes;
    for (const KeptWord& word : words) {
        bytes += Escape(word.word) + '\t' + Escape(word.phonetic) + '\t' + Escape(word.meaning) + '\t' +
                 Escape(word.sentence) + '\t' + Escape(word.added) + '\n';
    }
    return bytes;
}

QString FileName(const std::string& path)
{
    return QString::fromStdString(path);
}

// Replaces `path` with `bytes`, or leaves it as it was: every write is checked, since a full disk
// can let QSaveFile commit a short file.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& problem)
{
    const QString name = FileName(path);
    // Makes the parent folder so a first write into a fresh location can open; QSaveFile writes to
    // a temporary file, and only commit() replaces `path`.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = "无法写入“" + path + "”：" + file.errorString().toStdString();
        return false;
    }
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A short write or failed flush discards the temporary file, so `path` keeps its old contents.
    if (written != static_cast<qint64>(bytes.size()) || !file.flush()) {
        problem = "无法写入“" + path + "”：" + file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        problem = "无法保存“" + path + "”：" + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace

WordBook::WordBook(std::string path) : m_path(std::move(path)) {}

// Returns the raw bytes as well as the words, because Save compares the bytes before and after
// writing to notice another writer; a missing file counts as an empty book and succeeds.
bool WordBook::ReadFile(std::vector<KeptWord>& words, std::string& bytes)
{
    words.clear();
    bytes.clear();
    QFile file(FileName(m_path));
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = "无法读取生词本“" + m_path + "”：" + file.errorString().toStdString();
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_problem = "无法读取生词本“" + m_path + "”：" + file.errorString().toStdString();
        return false;
    }
    bytes = content.toStdString();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string_view line(bytes.data() + start, end - start);
        // Drops a carriage return so that a file with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string> fields = SplitTabs(line);
        // Lines whose word field is empty, such as blank lines, are skipped; missing trailing
        // fields become empty strings, so a line holding only a word still loads.
        if (!fields.front().empty()) {
            KeptWord word;
            word.word = fields[0];
            word.phonetic = fields.size() > 1 ? fields[1] : std::string();
            word.meaning = fields.size() > 2 ? fields[2] : std::string();
            word.sentence = fields.size() > 3 ? fields[3] : std::string();
            word.added = fields.size() > 4 ? fields[4] : std::string();
            words.push_back(std::move(word));
        }
        start = end + 1;
    }
    return true;
}

// Reads into locals first so that a failed read leaves m_words as it was; changes still pending
// from a failed save are replayed on top, so they stay visible.
bool WordBook::Load()
{
    m_problem.clear();
    std::vector<KeptWord> words;
    std::string bytes;
    if (!ReadFile(words, bytes)) {
        return false;
    }
    m_words = std::move(words);
    for (const Change& change : m_pending) {
        Apply(m_words, change);
    }
    return true;
}

// Compares by FoldKey, so only ASCII letters are matched regardless of case.
bool WordBook::Contains(const std::string& word) const
{
    const std::string key = FoldKey(word);
    return std::any_of(m_words.begin(), m_words.end(),
                       [&key](const KeptWord& kept) { return FoldKey(kept.word) == key; });
}

// Adding a word whose folded key is already present does nothing, which keeps the older entry and
// its date; removing erases every entry with that key.
void WordBook::Apply(std::vector<KeptWord>& words, const Change& change)
{
    const std::string key = FoldKey(change.word.word);
    const auto same = [&key](const KeptWord& kept) { return FoldKey(kept.word) == key; };
    if (change.add) {
        if (std::none_of(words.begin(), words.end(), same)) {
            words.push_back(change.word);
        }
    } else {
        words.erase(std::remove_if(words.begin(), words.end(), same), words.end());
    }
}

// The change goes into m_words at once and into m_pending, so the book shows it even when Save
// fails, and the next Save tries it again.
bool WordBook::Add(const KeptWord& word)
{
    const Change change{true, word};
    Apply(m_words, change);
    m_pending.push_back(change);
    return Save();
}

bool WordBook::Remove(const std::string& word)
{
    // Only the word is set, since Apply matches on the folded word alone.
    Change change{false, {}};
    change.word.word = word;
    Apply(m_words, change);
    m_pending.push_back(change);
    return Save();
}

bool WordBook::Save()
{
    m_problem.clear();
    // Another program may write between our read and our rename; a second look just before the
    // rename catches all but the narrowest race, and the merge is simply done again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt starts from the file as it is now, replays every pending change onto it,
        // and keeps the raw bytes in `before`.
        std::vector<KeptWord> merged;
        std::string before;
        if (!ReadFile(merged, before)) {
            return false;
        }
        for (const Change& change : m_pending) {
            Apply(merged, change);
        }
        const QString name = FileName(m_path);
        QDir().mkpath(QFileInfo(name).absolutePath());
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            m_problem = "无法写入生词本“" + m_path + "”：" + file.errorString().toStdString();
            return false;
        }
        const std::string bytes = Serialise(merged);
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written != static_cast<qint64>(bytes.size()) || !file.flush()) {
            m_problem = "无法写入生词本“" + m_path + "”：" + file.errorString().toStdString();
            file.cancelWriting();
            return false;
        }
        // The file is read again while the new contents still sit in the temporary file; if its
        // bytes differ from `before`, another writer got in, so this write is thrown away and the
        // merge redone, up to three attempts in all.
        std::vector<KeptWord> unused;
        std::string now;
        if (!ReadFile(unused, now)) {
            file.cancelWriting();
            return false;
        }
        if (now != before) {
            file.cancelWriting();
            continue;
        }
        if (!file.commit()) {
            m_problem = "无法保存生词本“" + m_path + "”：" + file.errorString().toStdString();
            return false;
        }
        // Only after the commit does the merged list become the book and the pending changes count
        // as written; every earlier return keeps m_pending for a later save.
        m_words = std::move(merged);
        m_pending.clear();
        return true;
    }
    m_problem = "生词本“" + m_path + "”正被另一个程序不断改写，稍后再保存";
    return false;
}

std::string DefaultWordBookPath()
{
    // The folder itself is created by the first save, not here.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QString(folder + QStringLiteral("/Lectoria/wordbook.tsv")).toStdString();
}

bool ExportForAnki(const std::vector<KeptWord>& words, const std::string& path, std::string& problem)
{
    // Tabs and line breaks become blanks rather than escapes, so each note stays one line of four
    // tab-separated fields; the `added` time is not written.
    const auto plain = [](std::string field) {
        for (char& c : field) {
            if (c == '\t' || c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        return field;
    };
    std::string bytes;
    for (const KeptWord& word : words) {
        bytes += plain(word.word) + '\t' + plain(word.phonetic) + '\t' + plain(word.meaning) + '\t' +
                 plain(word.sentence) + '\n';
    }
    return WriteWhole(path, bytes, problem);
}

} // namespace lectoria::dictionary
