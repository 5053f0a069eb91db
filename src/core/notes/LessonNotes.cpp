// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/LessonNotes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <cstdint>

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include "library/FileNames.h"
#include "library/Library.h"
#include "library/RegularFiles.h"

#include "SystemFiles.h"

namespace lectoria::notes {

namespace {

// GBK text never holds U+2029, so a line break typed inside a note can be stored as one and every
// note stays on its own line.
constexpr char16_t kStoredLineBreak = u'\u2029';

// Past this many lines changed on both sides, lines are no longer paired one by one: a note in that
// stretch is not written, rather than written to a guessed line.
constexpr std::size_t kMaxPairingCells = 4'000'000;

std::string Quoted(const std::string& file)
{
    return "“" + library::DisplayPath(file) + "”";
}

std::string ReasonOf(int error, const QString& fallback)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "磁盘已满";
    case EFBIG:
        return "文件超出允许的大小";
    case EACCES:
    case EPERM:
        return "没有权限";
    case EROFS:
        return "文件系统是只读的";
    case ENOENT:
        return "文件夹不存在";
    case EISDIR:
        return "这是一个文件夹";
    case 0:
        return fallback.toStdString();
    default:
        return std::strerror(error);
    }
}

NoteStatus Failure(const char* what, const std::string& file, int error, const QString& fallback = QString())
{
    return NoteStatus{false, std::string(what) + Quoted(file) + "：" + ReasonOf(error, fallback), {}};
}

// How one line's bytes read: plain ASCII, surely UTF-8 (a character of three bytes or more, or
// text that is no GB18030), surely not UTF-8, or either (short GBK text can pass for two-byte
// UTF-8 by chance): that last kind follows the rest of the file.
enum class LineKind
{
    Ascii,
    Utf8,
    Gb18030,
    Either,
};

LineKind KindOf(const QByteArray& line)
{
    const std::string_view bytes(line.constData(), static_cast<std::size_t>(line.size()));
    bool high = false;
    bool wide = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        high = high || byte >= 0x80;
        wide = wide || byte >= 0xE0;
    }
    if (!high) {
        return LineKind::Ascii;
    }
    if (!library::IsUtf8(bytes)) {
        return LineKind::Gb18030;
    }
    if (wide) {
        return LineKind::Utf8;
    }
    QStringDecoder gb18030("GB18030");
    (void)gb18030.decode(line);
    return gb18030.hasError() ? LineKind::Utf8 : LineKind::Either;
}

struct DecodedLines
{
    NoteEncoding encoding = NoteEncoding::Gb18030;
    std::vector<QString> text; ///< each line as read, its "(k)" prefix included
};

NoteEncoding EncodingOf(const QByteArray& bom, const std::vector<QByteArray>& lines, std::vector<LineKind>* kinds)
{
    bool utf8 = false;
    for (const QByteArray& line : lines) {
        const LineKind kind = KindOf(line);
        utf8 = utf8 || kind == LineKind::Utf8;
        if (kinds != nullptr) {
            kinds->push_back(kind);
        }
    }
    if (!bom.isEmpty()) {
        return NoteEncoding::Utf8WithBom;
    }
    return utf8 ? NoteEncoding::Utf8 : NoteEncoding::Gb18030;
}

QString DecodeLine(const QByteArray& line, LineKind kind, NoteEncoding encoding)
{
    const bool utf8 = kind == LineKind::Utf8 || (kind == LineKind::Either && encoding != NoteEncoding::Gb18030);
    QString text = utf8 || kind == LineKind::Ascii ? QString::fromUtf8(line) : QStringDecoder("GB18030").decode(line);
    text.replace(QChar(kStoredLineBreak), QLatin1Char('\n'));
    return text;
}

// The text after the "(k)" prefix, which is not parsed, only cut off.
QString NotePart(const QString& line)
{
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    return close < 0 ? line : line.mid(close + 1);
}

// The "(k)" a line starts with, or empty.
QString PrefixOf(const QString& line)
{
    if (!line.startsWith(QLatin1Char('('))) {
        return QString();
    }
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    return close < 0 ? QString() : line.left(close + 1);
}

// The line end most lines of a file have; CR LF for a file without any.
QByteArray DominantEnding(const std::vector<QByteArray>& terminators)
{
    std::map<QByteArray, int> counts;
    for (const QByteArray& end : terminators) {
        if (!end.isEmpty()) {
            ++counts[end];
        }
    }
    QByteArray best("\r\n");
    int most = 0;
    for (const auto& [end, count] : counts) {
        if (count > most) {
            best = end;
            most = count;
        }
    }
    return best;
}

// Pairs the lines of `before` with equal lines of `after` in order (a longest common
// subsequence of the part between the common head and tail); -1 where a line has no partner.
std::vector<int> PairLines(const std::vector<QString>& before, const std::vector<QString>& after)
{
    const std::size_t n = before.size();
    const std::size_t m = after.size();
    std::vector<int> partner(n, -1);
    std::size_t head = 0;
    while (head < n && head < m && before[head] == after[head]) {
        partner[head] = static_cast<int>(head);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && before[n - 1 - tail] == after[m - 1 - tail]) {
        partner[n - 1 - tail] = static_cast<int>(m - 1 - tail);
        ++tail;
    }
    const std::size_t rows = n - head - tail;
    const std::size_t columns = m - head - tail;
    if (rows == 0 || columns == 0 || (rows + 1) * (columns + 1) > kMaxPairingCells) {
        return partner;
    }
    std::vector<std::uint32_t> common((rows + 1) * (columns + 1), 0);
    const auto at = [columns](std::size_t i, std::size_t j) { return i * (columns + 1) + j; };
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            common[at(i, j)] = before[head + i] == after[head + j]
                                   ? common[at(i + 1, j + 1)] + 1
                                   : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
        }
    }
    for (std::size_t i = 0, j = 0; i < rows && j < columns;) {
        if (before[head + i] == after[head + j]) {
            partner[head + i] = static_cast<int>(head + j);
            ++i;
            ++j;
        } else if (common[at(i + 1, j)] >= common[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return partner;
}

// Where a line of the file as read is in the file on disk now.
struct Whereabouts
{
    enum class Kind
    {
        Same,    ///< found unchanged at `index`
        Changed, ///< found at `index` with other content
        Gone,    ///< removed
        Unclear, ///< cannot be told apart from its neighbours
    };
    Kind kind = Kind::Unclear;
    int index = -1;
};

Whereabouts Locate(std::size_t line, const std::vector<QString>& before, const std::vector<QString>& after,
                   const std::vector<int>& partner)
{
    const int j = partner[line];
    if (j >= 0) {
        // An equal line elsewhere could be the pair: trust it when it is the only one or when a
        // neighbour moved along with it.
        const bool unique = std::count(after.begin(), after.end(), before[line]) == 1;
        const bool aboveToo = line > 0 && j > 0 && partner[line - 1] == j - 1;
        const bool belowToo = line + 1 < before.size() && partner[line + 1] == j + 1;
        const bool edge = (line == 0 && j == 0) || (line + 1 == before.size() && j + 1 == static_cast<int>(after.size()));
        if (unique || aboveToo || belowToo || edge) {
            return Whereabouts{Whereabouts::Kind::Same, j};
        }
        return Whereabouts{};
    }
    // The stretch between the nearest paired lines above and below holds this line on both sides.
    int above = static_cast<int>(line) - 1;
    while (above >= 0 && partner[static_cast<std::size_t>(above)] < 0) {
        --above;
    }
    std::size_t below = line + 1;
    while (below < before.size() && partner[below] < 0) {
        ++below;
    }
    const int firstBefore = above + 1;
    const int firstAfter = above >= 0 ? partner[static_cast<std::size_t>(above)] + 1 : 0;
    const int endAfter = below < before.size() ? partner[below] : static_cast<int>(after.size());
    const int countBefore = static_cast<int>(below) - firstBefore;
    const int countAfter = endAfter - firstAfter;
    if (countAfter <= 0) {
        return Whereabouts{Whereabouts::Kind::Gone, -1};
    }
    if (countBefore == countAfter) {
        return Whereabouts{Whereabouts::Kind::Changed, firstAfter + (static_cast<int>(line) - firstBefore)};
    }
    // Lines were added or removed next to a changed line: its "(k)" may still single it out.
    const QString prefix = PrefixOf(before[line]);
    int found = -1;
    for (int k = firstAfter; !prefix.isEmpty() && k < endAfter; ++k) {
        if (PrefixOf(after[static_cast<std::size_t>(k)]) == prefix) {
            if (found >= 0) {
                return Whereabouts{};
            }
            found = k;
        }
    }
    return found >= 0 ? Whereabouts{Whereabouts::Kind::Changed, found} : Whereabouts{};
}

int LeadingNumber(std::string_view title, bool& tooHigh)
{
    long long value = 0;
    tooHigh = false;
    for (char c : title) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > kMaxNoteLine) {
            tooHigh = true;
            return 0;
        }
    }
    return static_cast<int>(value);
}

} // namespace

NoteSlot SlotOfTitle(std::string_view title)
{
    if (title.empty() || title.front() < '0' || title.front() > '9') {
        return NoteSlot{NoteSlot::Kind::NoNumber, 0};
    }
    bool tooHigh = false;
    const int number = LeadingNumber(title, tooHigh);
    if (tooHigh) {
        return NoteSlot{NoteSlot::Kind::TooHigh, 0};
    }
    if (number < 1) {
        return NoteSlot{NoteSlot::Kind::NoNumber, 0};
    }
    return NoteSlot{NoteSlot::Kind::Line, number};
}

std::string NotKeptText(const NoteSlot& slot)
{
    switch (slot.kind) {
    case NoteSlot::Kind::NoNumber:
        return "此句的文件名不以序号开头，无法为它保存笔记。";
    case NoteSlot::Kind::TooHigh:
        return "此句的序号超过 " + std::to_string(kMaxNoteLine) + "，不为它保存笔记。";
    case NoteSlot::Kind::Line:
        break;
    }
    return std::string();
}

std::string NotePrefix(int k)
{
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "(%d)", k);
    return prefix;
}

LessonNotes::LessonNotes(std::string lessonPath)
    : m_lessonPath(std::move(lessonPath)), m_noteFile(library::NoteFileOf(m_lessonPath))
{
    Load();
}

void LessonNotes::Load()
{
    m_state = State::Missing;
    m_loadError.clear();
    m_encoding = NoteEncoding::Gb18030;
    m_file = FileLines{};
    const FileBytes read = ReadFileBytes(m_noteFile);
    if (!read.exists) {
        return;
    }
    if (!read.ok) {
        m_state = State::Unreadable;
        m_loadError = read.message;
        return;
    }
    m_state = State::Loaded;
    m_file = Split(read.bytes);
    m_encoding = EncodingOf(m_file.bom, m_file.lines, nullptr);
}

void LessonNotes::Reload()
{
    if (m_edits.empty()) {
        m_conflicts.clear();
        Load();
    }
}

LessonNotes::FileLines LessonNotes::Split(const QByteArray& content)
{
    FileLines file;
    QByteArrayView rest(content);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        file.bom = QByteArray("\xEF\xBB\xBF");
        rest = rest.sliced(3);
    }
    // CR alone (old Mac files), LF and CR LF all end a line; GB18030 never has either byte inside
    // a character.
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r') {
            ++end;
        }
        file.lines.emplace_back(rest.first(end).toByteArray());
        if (end == rest.size()) {
            file.terminators.emplace_back();
            break;
        }
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        const qsizetype length = crlf ? 2 : 1;
        file.terminators.emplace_back(rest.sliced(end, length).toByteArray());
        rest = rest.sliced(end + length);
    }
    return file;
}

QByteArray LessonNotes::Encode(int k, const QString& text, NoteEncoding encoding) const
{
    QString line = QString::fromStdString(NotePrefix(k)) + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    line.replace(QLatin1Char('\n'), QChar(kStoredLineBreak));
    if (encoding == NoteEncoding::Gb18030) {
        QStringEncoder encoder("GB18030");
        return encoder.encode(line);
    }
    return line.toUtf8();
}

std::string LessonNotes::NoteText(int k) const
{
    if (const auto edit = m_edits.find(k); edit != m_edits.end()) {
        return edit->second.toStdString();
    }
    return FileText(k);
}

std::string LessonNotes::FileText(int k) const
{
    const std::size_t index = static_cast<std::size_t>(k - 1);
    if (k < 1 || index >= m_file.lines.size()) {
        return std::string();
    }
    const QByteArray& bytes = m_file.lines[index];
    return NotePart(DecodeLine(bytes, KindOf(bytes), m_encoding)).toStdString();
}

std::string LessonNotes::NoteLine(int k) const
{
    return NotePrefix(k) + NoteText(k);
}

NoteStatus LessonNotes::SetNoteText(int k, const std::string& text)
{
    if (m_state == State::Unreadable) {
        return NoteStatus{false, m_loadError, {}};
    }
    if (k < 1 || k > kMaxNoteLine) {
        return NoteStatus{false, NotKeptText(NoteSlot{NoteSlot::Kind::TooHigh, 0}), {}};
    }
    const QString typed = QString::fromStdString(text);
    if (FileText(k) == text) {
        // Typed back to what the file holds: nothing to write.
        m_edits.erase(k);
        m_conflicts.erase(k);
        return NoteStatus{};
    }
    QString expected = QString::fromStdString(NotePrefix(k)) + typed;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray encoded = Encode(k, typed, m_encoding);
    if (typed.contains(QChar(kStoredLineBreak)) || DecodeLine(encoded, KindOf(encoded), m_encoding) != expected) {
        return NoteStatus{false, "这条笔记含有笔记文件" + Quoted(m_noteFile) + "的编码无法保存的字符，未作改动。", {}};
    }
    m_edits[k] = typed;
    return NoteStatus{};
}

QByteArray LessonNotes::Compose(const FileLines& base) const
{
    FileLines out = base;
    const QByteArray ending = DominantEnding(base.terminators);
    for (const auto& [k, text] : m_edits) {
        const std::size_t index = static_cast<std::size_t>(k - 1);
        while (out.lines.size() <= index) {
            if (!out.terminators.empty() && out.terminators.back().isEmpty()) {
                out.terminators.back() = ending;
            }
            out.lines.push_back(QByteArray::fromStdString(NotePrefix(static_cast<int>(out.lines.size()) + 1)));
            out.terminators.push_back(ending);
        }
        out.lines[index] = Encode(k, text, m_encoding);
        if (out.terminators[index].isEmpty() && index + 1 < out.lines.size()) {
            out.terminators[index] = ending;
        }
    }
    QByteArray content = out.bom;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        content += out.lines[i];
        content += out.terminators[i];
    }
    return content;
}

void LessonNotes::SetSnapshotLine(int k, const QByteArray& bytes)
{
    const std::size_t index = static_cast<std::size_t>(k - 1);
    const QByteArray ending = DominantEnding(m_file.terminators);
    while (m_file.lines.size() <= index) {
        if (!m_file.terminators.empty() && m_file.terminators.back().isEmpty()) {
            m_file.terminators.back() = ending;
        }
        m_file.lines.push_back(QByteArray::fromStdString(NotePrefix(static_cast<int>(m_file.lines.size()) + 1)));
        m_file.terminators.push_back(ending);
    }
    m_file.lines[index] = bytes;
}

NoteStatus LessonNotes::Save()
{
    if (m_edits.empty()) {
        return NoteStatus{};
    }
    if (m_state == State::Unreadable) {
        return NoteStatus{false, m_loadError, {}};
    }
    // Another writer (a second program, an editor, another profile) may have changed the file
    // since it was read: the edits go onto the file as it is now, each on its own line wherever
    // that line is by now.
    const FileBytes current = ReadFileBytes(m_noteFile);
    if (current.exists && !current.ok) {
        return NoteStatus{false, current.message, {}};
    }
    FileLines disk = current.exists ? Split(current.bytes) : FileLines{};
    std::vector<LineKind> diskKinds;
    const NoteEncoding diskEncoding =
        current.exists ? EncodingOf(disk.bom, disk.lines, &diskKinds) : m_encoding;
    std::vector<LineKind> readKinds;
    (void)EncodingOf(m_file.bom, m_file.lines, &readKinds);
    std::vector<QString> before;
    for (std::size_t i = 0; i < m_file.lines.size(); ++i) {
        before.push_back(DecodeLine(m_file.lines[i], readKinds[i], m_encoding));
    }
    std::vector<QString> after;
    for (std::size_t i = 0; i < disk.lines.size(); ++i) {
        after.push_back(DecodeLine(disk.lines[i], diskKinds[i], diskEncoding));
    }
    const std::vector<int> partner = PairLines(before, after);
    const QByteArray ending = DominantEnding(disk.lines.empty() ? m_file.terminators : disk.terminators);

    std::map<int, QByteArray> written;  // sentence -> its line as written
    std::map<int, QByteArray> settled;  // sentence -> the disk's line, already what was typed
    std::map<int, Conflict> conflicts;
    for (const auto& [k, text] : m_edits) {
        const std::size_t line = static_cast<std::size_t>(k - 1);
        Whereabouts where;
        if (line < before.size()) {
            where = Locate(line, before, after, partner);
        } else if (before.empty()) {
            where = Whereabouts{Whereabouts::Kind::Same, k - 1};
        } else if (const int last = partner[before.size() - 1]; last >= 0) {
            // A line past the end of the file as read: as far past the last line as it was.
            where = Whereabouts{Whereabouts::Kind::Same, last + static_cast<int>(line - (before.size() - 1))};
        } else if (before.size() == after.size()) {
            where = Whereabouts{Whereabouts::Kind::Same, k - 1};
        }
        QString mineLine = QString::fromStdString(NotePrefix(k)) + text;
        mineLine.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        mineLine.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        NoteConflict shown{k, text.toStdString(), std::string(), false, std::string()};
        if (where.kind == Whereabouts::Kind::Same && line >= before.size() &&
            static_cast<std::size_t>(where.index) < after.size()) {
            // The file as read had no such line, but it has one now: another writer's, unless empty.
            const QString& theirs = after[static_cast<std::size_t>(where.index)];
            if (!NotePart(theirs).isEmpty() && theirs != mineLine) {
                where.kind = Whereabouts::Kind::Changed;
            }
        }
        switch (where.kind) {
        case Whereabouts::Kind::Same:
            break;
        case Whereabouts::Kind::Changed: {
            const QString& theirs = after[static_cast<std::size_t>(where.index)];
            if (theirs == mineLine) {
                settled[k] = disk.lines[static_cast<std::size_t>(where.index)];
                continue;
            }
            shown.theirs = NotePart(theirs).toStdString();
            shown.found = true;
            shown.why = "第 " + std::to_string(k) + " 句的笔记在您编辑期间被其他程序改动了。";
            conflicts[k] = Conflict{disk.lines[static_cast<std::size_t>(where.index)], shown};
            continue;
        }
        case Whereabouts::Kind::Gone:
            shown.why = "第 " + std::to_string(k) + " 句的笔记行在您编辑期间被其他程序删除了。";
            conflicts[k] = Conflict{QByteArray(), shown};
            continue;
        case Whereabouts::Kind::Unclear:
            shown.why = "笔记文件在您编辑期间被其他程序大幅改动，无法确定第 " + std::to_string(k) +
                        " 句的笔记现在在哪一行，为免写错行，未写入。";
            conflicts[k] = Conflict{QByteArray(), shown};
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(where.index);
        while (disk.lines.size() <= index) {
            if (!disk.terminators.empty() && disk.terminators.back().isEmpty()) {
                disk.terminators.back() = ending;
            }
            disk.lines.push_back(QByteArray::fromStdString(NotePrefix(static_cast<int>(disk.lines.size()) + 1)));
            disk.terminators.push_back(ending);
        }
        // A typed line takes the file's encoding as it is now (UTF-8 for a file holding any).
        disk.lines[index] = Encode(k, text, diskEncoding);
        if (disk.terminators[index].isEmpty() && index + 1 < disk.lines.size()) {
            disk.terminators[index] = ending;
        }
        written[k] = disk.lines[index];
    }

    if (!written.empty()) {
        QByteArray content = disk.bom;
        for (std::size_t i = 0; i < disk.lines.size(); ++i) {
            content += disk.lines[i];
            content += disk.terminators[i];
        }
        NoteStatus status = WriteFileAtomically(m_noteFile, content);
        if (!status.ok) {
            return status;
        }
        m_state = State::Loaded;
    }
    // The lines as read stay the ones the user sees: only the sentences written take the new
    // bytes, so that a later edit of the same sentence starts from what it now holds.
    for (const auto& entry : written) {
        SetSnapshotLine(entry.first, entry.second);
        m_edits.erase(entry.first);
        m_conflicts.erase(entry.first);
    }
    for (const auto& entry : settled) {
        SetSnapshotLine(entry.first, entry.second);
        m_edits.erase(entry.first);
        m_conflicts.erase(entry.first);
    }
    if (m_state == State::Missing && current.exists) {
        m_state = State::Loaded;
    }
    m_encoding = diskEncoding;
    if (conflicts.empty()) {
        return NoteStatus{};
    }
    m_conflicts = std::move(conflicts);
    NoteStatus status{false, "笔记文件" + Quoted(m_noteFile) + "在您编辑期间被其他程序改动，以下笔记尚未写入：", {}};
    for (const auto& entry : m_conflicts) {
        status.message += "\n" + entry.second.shown.why;
        status.conflicts.push_back(entry.second.shown);
    }
    return status;
}

std::vector<NoteConflict> LessonNotes::conflicts() const
{
    std::vector<NoteConflict> out;
    for (const auto& entry : m_conflicts) {
        out.push_back(entry.second.shown);
    }
    return out;
}

bool LessonNotes::KeepMine(int k)
{
    const auto conflict = m_conflicts.find(k);
    if (conflict == m_conflicts.end() || !conflict->second.shown.found || m_edits.count(k) == 0) {
        return false;
    }
    // The typed note now stands on the line as the other program left it; were it to change
    // again before the save, that is a new conflict.
    SetSnapshotLine(k, conflict->second.theirs);
    m_conflicts.erase(conflict);
    return true;
}

void LessonNotes::KeepTheirs(int k)
{
    if (const auto conflict = m_conflicts.find(k); conflict != m_conflicts.end()) {
        if (conflict->second.shown.found) {
            SetSnapshotLine(k, conflict->second.theirs);
        }
        m_conflicts.erase(conflict);
    }
    m_edits.erase(k);
}

NoteStatus LessonNotes::SaveCopyTo(const std::string& file) const
{
    return WriteFileAtomically(file, Compose(m_file));
}

void LessonNotes::CreateIfMissing(int count)
{
    // Only a lesson of a library gets a note file: a folder with sentence files whose name says it
    // is a lesson. A profile pointing at any other folder leaves it untouched.
    if (m_state != State::Missing || count < 1 || !library::IsLessonFolder(m_lessonPath) ||
        ReadFileBytes(m_noteFile).exists) {
        return;
    }
    QByteArray content;
    for (int k = 1; k <= std::min(count, kMaxNoteLine); ++k) {
        content += QByteArray::fromStdString(NotePrefix(k)) + "\r\n";
    }
    if (WriteFileAtomically(m_noteFile, content).ok) {
        m_file = Split(content);
        m_state = State::Loaded;
    }
}

NoteStatus CreateNoteFile(const std::string& noteFile, const std::map<int, std::string>& notes)
{
    int last = 0;
    for (const auto& entry : notes) {
        if (entry.first < 1 || entry.first > kMaxNoteLine) {
            return NoteStatus{false, NotKeptText(NoteSlot{NoteSlot::Kind::TooHigh, 0}), {}};
        }
        last = std::max(last, entry.first);
    }
    QByteArray content;
    QStringEncoder encoder("GB18030");
    for (int k = 1; k <= last; ++k) {
        QString line = QString::fromStdString(NotePrefix(k));
        if (const auto note = notes.find(k); note != notes.end()) {
            QString text = QString::fromStdString(note->second);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            text.replace(QLatin1Char('\n'), QChar(kStoredLineBreak));
            line += text;
        }
        content += encoder.encode(line);
        content += "\r\n";
    }
    return WriteFileAtomically(noteFile, content);
}

// The path's bytes go to the system as they are: a folder named in GBK is not valid UTF-8, and
// a trip through QString would turn its name into another, missing one. Only a regular file of a
// size notes can have is read, so a FIFO, a device or a link to /dev/zero is refused without
// waiting or filling the memory.
FileBytes ReadFileBytes(const std::string& file)
{
    FileBytes result;
    std::string bytes;
    const library::RegularFile read = library::ReadRegularFile(file, library::kMaxNoteFileBytes, bytes);
    if (read.kind == library::FileKind::Missing) {
        return result;
    }
    result.exists = true;
    if (!read.ok()) {
        result.message = "无法读取笔记文件" + Quoted(file) + "：" + read.reasonZh();
        return result;
    }
    result.ok = true;
    result.bytes = QByteArray::fromStdString(bytes);
    return result;
}

NoteStatus WriteFileAtomically(const std::string& file, const QByteArray& content)
{
    const system::WriteOutcome written =
        system::WriteFileAtomically(file, content.constData(), static_cast<std::size_t>(content.size()));
    if (!written.ok()) {
        return Failure("无法写入笔记文件", file, written.error, QString::fromStdString(written.detail));
    }
    return NoteStatus{};
}

} // namespace lectoria::notes
