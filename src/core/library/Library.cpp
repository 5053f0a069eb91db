// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Library.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include "grammar/TextRules.h"
#include "library/FileNames.h"
#include "library/PathText.h"

#include "SystemFiles.h"

namespace fs = std::filesystem;

namespace lectoria::library {

namespace {

// A folder path without trailing separators, so that its last component is the folder's name;
// a root stays as it is.
fs::path FolderPath(std::string_view text)
{
    // A trailing separator leaves an empty file name, so dropping it turns "a/b/" into "a/b". A
    // root such as "/" has no relative path and stays.
    fs::path path = PathOf(text);
    while (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path;
}

// The file of an `itemPaths` entry (book\lesson\title) below `root`; a '\' inside the title
// stays part of the name.
fs::path ItemFilePath(const fs::path& root, std::string_view itemPath)
{
    const ItemPathParts parts = SplitItemPath(itemPath);
    // Each part goes through PathOf on its own, so a separator inside the title is never taken as
    // a folder boundary.
    return root / PathOf(parts.book) / PathOf(parts.lesson) / PathOf(parts.title);
}

std::string Replaced(std::string_view text, char from, char to)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Lengths must match, and case is folded for ASCII letters only.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::string FileName(const fs::path& path)
{
    return TextOf(path.filename());
}

// What is wrong with a folder that could not be listed, in the user's words. `kind` names the
// folder ("课本" or "课文").
std::string FolderError(const std::string& kind, const std::string& folder, const std::error_code& error)
{
    // The error is compared against portable conditions, so each platform's own codes for these
    // cases map to the same message.
    if (error == std::errc::no_such_file_or_directory) {
        return "找不到" + kind + "文件夹: " + folder;
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return "没有读取" + kind + "文件夹的权限: " + folder;
    }
    if (error == std::errc::not_a_directory) {
        return kind + "路径不是文件夹: " + folder;
    }
    return "无法读取" + kind + "文件夹: " + folder + " (" + error.message() + ")";
}

// The entries of a folder given by shown names, as raw names; `error` is set when the folder
// cannot be opened or read to its end.
std::vector<fs::directory_entry> ReadFolder(std::string_view folder, std::error_code& error)
{
    std::vector<fs::directory_entry> entries;
    // FileSystemPath first maps the shown names to the names on disk. If an error occurs mid-way,
    // the entries read so far are returned along with the error.
    for (fs::directory_iterator it(PathOf(FileSystemPath(folder)), error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(*it);
    }
    return entries;
}

} // namespace

const std::vector<std::string>& BookNames()
{
    // The nine names are fixed, and LibraryBookNames keeps them in this order ahead of the user's
    // books.
    static const std::vector<std::string> names = {
        "New Concept English Book 1", "New Concept English Book 2",      "New Concept English Book 3",
        "New Concept English Book 4", "Primary English For China",       "Oxford Junior English",
        "Some English Movings",       "Some English News and Speakings", "Some English Songs",
    };
    return names;
}

std::string BookList()
{
    return grammar::JoinList(BookNames(), '/');
}

std::string ProgramDirectory()
{
    fs::path directory;
    // On Windows the path is built from UTF-16. Elsewhere QFile::encodeName gives the bytes the
    // file system uses for the name.
    if (QCoreApplication::instance() != nullptr) {
        const QString native = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
#ifdef _WIN32
        directory = fs::path(native.toStdU16String());
#else
        directory = fs::path(QFile::encodeName(native).toStdString());
#endif
    }
    if (directory.empty()) {
        // Without an application object (a tool or a test linking the core) the program's own
        // file is not known portably; a program started from its folder has it as working folder.
        std::error_code error;
        directory = fs::current_path(error);
    }
    return DirectoryText(directory);
}

std::string LessonNameOf(std::string_view lessonPath)
{
    // "/lib/Book/Lesson 1/" gives "Lesson 1", and BookNameOf gives "Book" for the same path.
    return TextOf(FolderPath(lessonPath).filename());
}

std::string BookNameOf(std::string_view lessonPath)
{
    return TextOf(FolderPath(lessonPath).parent_path().filename());
}

std::string LibraryRootOf(std::string_view lessonPath)
{
    fs::path root = FolderPath(lessonPath);
    // The root is two steps up from the lesson folder, so "/lib/Book/Lesson 1" gives the folder
    // /lib.
    for (int component = 0; component < 2; ++component) {
        // A path of fewer than three components has no library root.
        if (!root.has_relative_path()) {
            return std::string();
        }
        root = root.parent_path();
    }
    return DirectoryText(root);
}

std::string LessonNumberOf(std::string_view lessonName)
{
    // The result is the word after the first seven characters, so "Lesson 12 Title" gives "12". A
    // name of seven characters or fewer, or one without a blank after the number such as "Lesson
    // 12", gives an empty result.
    constexpr std::size_t prefixLength = 7; // "Lesson "
    if (lessonName.size() <= prefixLength) {
        return std::string();
    }
    const std::string_view rest = lessonName.substr(prefixLength);
    const std::size_t blank = rest.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(rest.substr(0, blank));
}

std::string NoteFileOf(std::string_view lessonPath)
{
    const fs::path lesson = FolderPath(lessonPath);
    if (lesson.empty()) {
        return std::string();
    }
    // For ".../Book 1/Lesson 12 Title" the note is "Book 1 Lesson12.txt" inside the lesson folder,
    // with no blank between "Lesson" and its number. FileSystemPath maps the shown names back to
    // the names on disk.
    const std::string name = BookNameOf(lessonPath) + " Lesson" + LessonNumberOf(LessonNameOf(lessonPath)) + ".txt";
    return FileSystemPath(TextOf(lesson / PathOf(name)));
}

std::string ItemLessonOf(std::string_view itemPath)
{
    // Everything before the second separator; with fewer, everything before the last one.
    const std::size_t first = itemPath.find(kItemPathSeparator);
    // With no separator the whole text is the lesson. "B\L\T" gives "B\L", and "B\T" gives "B".
    if (first == std::string_view::npos) {
        return std::string(itemPath);
    }
    const std::size_t second = itemPath.find(kItemPathSeparator, first + 1);
    return std::string(itemPath.substr(0, second == std::string_view::npos ? first : second));
}

ItemPathParts SplitItemPath(std::string_view itemPath)
{
    ItemPathParts parts;
    const std::size_t first = itemPath.find(kItemPathSeparator);
    // With no separator the whole path is the title. With one separator the path splits into book
    // and title and the lesson stays empty. Any separator after the second stays inside the title.
    if (first == std::string_view::npos) {
        parts.title = itemPath;
        return parts;
    }
    parts.book = itemPath.substr(0, first);
    const std::size_t second = itemPath.find(kItemPathSeparator, first + 1);
    if (second == std::string_view::npos) {
        parts.title = itemPath.substr(first + 1);
        return parts;
    }
    parts.lesson = itemPath.substr(first + 1, second - first - 1);
    parts.title = itemPath.substr(second + 1);
    return parts;
}

std::string SentenceId(std::string_view relativePath)
{
    const ItemPathParts parts = SplitItemPath(relativePath);
    // The id is built from pieces split at blanks: the book's first and last, the lesson's first
    // and, when present, second, then "T" and the title's first.
    const std::vector<std::string> book = grammar::SplitList(parts.book, ' ');
    const std::vector<std::string> lesson = grammar::SplitList(parts.lesson, ' ');
    const std::vector<std::string> title = grammar::SplitList(parts.title, ' ');
    return book.front() + book.back() + lesson[0] + (lesson.size() > 1 ? lesson[1] : std::string()) + "T" +
           title.front();
}

void SentenceIdInLesson(std::string_view lessonIdPrefix, std::string_view title, std::string& id)
{
    // Assigning into the caller's string reuses its storage. After the prefix comes the title's
    // text up to its first blank, or the whole title when it has none.
    id.assign(lessonIdPrefix);
    id.append(title.substr(0, title.find(' ')));
}

std::string NativeRelativePath(std::string_view itemPath)
{
    // The parts are joined below an empty root, so the result is a relative path.
    return TextOf(ItemFilePath(fs::path(), itemPath));
}

std::string TitleToFileName(std::string_view title)
{
    // Titles keep '?', which Windows file names cannot hold, and the files store '^' in its place.
    // FileNameToTitle reverses the mapping.
    return Replaced(title, '?', '^');
}

std::string FileNameToTitle(std::string_view fileTitle)
{
    return Replaced(fileTitle, '^', '?');
}

int SentenceNumber(std::string_view title)
{
    long long value = 0;
    for (char c : title) {
        if (c < '0' || c > '9') {
            break;
        }
        // Only leading digits are read, and the value is clamped at INT_MAX, so a long digit run
        // cannot overflow. "12 Hello" gives 12, and a title starting with a letter gives 0.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

std::string SentenceText(std::string_view title)
{
    const std::size_t blank = title.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(title.substr(blank + 1));
}

bool StartsSentence(std::string_view title)
{
    const std::string text = SentenceText(title);
    // The text after the first blank must start with an ASCII capital or an apostrophe. A title
    // without a blank never starts a sentence.
    return !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || text[0] == '\'');
}

bool EndsSentence(std::string_view title)
{
    if (title.empty()) {
        return false;
    }
    const char last = title.back();
    // Only the very last character counts, so trailing blanks make the result false.
    return last == '.' || last == '\'' || last == '!' || last == '?';
}

std::string SentenceAudioPath(std::string_view strFullPath, bool isSelectSubject, std::string_view itemText,
                              std::string_view itemPath)
{
    // When a subject is selected, `itemPath` is relative to the library root two levels above
    // `strFullPath`. Otherwise `itemText` names a file in the lesson folder itself. Both branches
    // map '?' to '^' and add ".sau".
    if (isSelectSubject) {
        const fs::path root = PathOf(LibraryRootOf(strFullPath));
        return FileSystemPath(TextOf(ItemFilePath(root, TitleToFileName(itemPath) + ".sau")));
    }
    return FileSystemPath(TextOf(FolderPath(strFullPath) / PathOf(TitleToFileName(itemText) + ".sau")));
}

bool LessThanIgnoringCase(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Bytes are compared unsigned, so non-ASCII bytes sort after ASCII. Only ASCII letters are
        // folded.
        return static_cast<unsigned char>(UpperAscii(x)) < static_cast<unsigned char>(UpperAscii(y));
    });
}

bool LessThanAsListed(std::string_view a, std::string_view b)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    // This skips the common prefix of non-digits, compared without case.
    while (i < a.size() && i < b.size() && !digit(a[i]) && !digit(b[i]) && UpperAscii(a[i]) == UpperAscii(b[i])) {
        ++i;
    }
    if (i < a.size() && i < b.size() && digit(a[i]) && digit(b[i])) {
        // The numbers by value: leading zeros skipped, then the longer is the larger.
        std::size_t aStart = i;
        std::size_t bStart = i;
        // Leading zeros are skipped but the last digit is kept, so "000" counts as "0".
        while (aStart + 1 < a.size() && a[aStart] == '0' && digit(a[aStart + 1])) {
            ++aStart;
        }
        while (bStart + 1 < b.size() && b[bStart] == '0' && digit(b[bStart + 1])) {
            ++bStart;
        }
        std::size_t aEnd = aStart;
        std::size_t bEnd = bStart;
        while (aEnd < a.size() && digit(a[aEnd])) {
            ++aEnd;
        }
        while (bEnd < b.size() && digit(b[bEnd])) {
            ++bEnd;
        }
        // "Lesson 2" sorts before "Lesson 10" because the names match up to the digits, which are
        // one digit long against two. Numbers of equal value, such as "07" and "7", fall through
        // to the plain comparison.
        if (aEnd - aStart != bEnd - bStart) {
            return aEnd - aStart < bEnd - bStart;
        }
        const int order = a.substr(aStart, aEnd - aStart).compare(b.substr(bStart, bEnd - bStart));
        if (order != 0) {
            return order < 0;
        }
    }
    return LessThanIgnoringCase(a, b);
}

FolderListing ListLesson(std::string_view strFullPath)
{
    FolderListing listing;
    const fs::path lessonFolder = FolderPath(strFullPath);
    const std::string lesson = TextOf(lessonFolder);
    if (lesson.empty()) {
        return listing;
    }
    std::error_code error;
    const std::vector<fs::directory_entry> entries = ReadFolder(lesson, error);
    if (error) {
        // Say which folder is at fault: a missing or closed book folder hides every lesson in it.
        const std::string book = TextOf(lessonFolder.parent_path());
        std::error_code bookError;
        const fs::file_status bookStatus = fs::status(PathOf(FileSystemPath(book)), bookError);
        std::error_code lessonError;
        // A lesson folder whose status cannot be read for lack of permission means the book folder
        // cannot be searched, so the book is named together with that error.
        const bool lessonBlocked =
            fs::status(PathOf(FileSystemPath(lesson)), lessonError).type() == fs::file_type::none &&
            lessonError == std::errc::permission_denied;
        if (bookStatus.type() == fs::file_type::not_found) {
            listing.error = FolderError("课本", book, std::make_error_code(std::errc::no_such_file_or_directory));
        } else if (lessonBlocked) {
            listing.error = FolderError("课本", book, lessonError);
        } else {
            listing.error = FolderError("课文", lesson, error);
        }
        return listing;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code typeError;
        // An entry is kept when its extension is ".sau" in any case and it is not a folder. A
        // failed type check counts as not a folder.
        if (!EqualsIgnoringCase(TextOf(entry.path().extension()), ".sau") || entry.is_directory(typeError)) {
            continue;
        }
        listing.names.push_back(FileName(entry.path()));
    }
    // Sorted by file name, sentence numbers by value, before '^' turns back into '?'.
    std::sort(listing.names.begin(), listing.names.end(), LessThanAsListed);
    for (std::string& title : listing.names) {
        // The whole name is decoded, as FileSystemPath decodes it when the title is played.
        std::string shown = DisplayName(title);
        constexpr std::size_t extension = 4; // ".sau"
        // When the decoded whole does not end in ".sau", the raw name without its last four bytes
        // is decoded instead. Every listed name ends in a four-byte ".sau", which this branch
        // relies on.
        if (shown.size() >= extension &&
            EqualsIgnoringCase(std::string_view(shown).substr(shown.size() - extension), ".sau")) {
            shown.resize(shown.size() - extension);
        } else {
            shown = DisplayName(title.substr(0, title.size() - extension));
        }
        title = FileNameToTitle(shown);
    }
    return listing;
}

FolderListing ListBook(std::string_view bookPath)
{
    FolderListing listing;
    const std::string book = TextOf(FolderPath(bookPath));
    std::error_code error;
    const std::vector<fs::directory_entry> entries = ReadFolder(book, error);
    if (error) {
        listing.error = FolderError("课本", book, error);
        return listing;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = FileName(entry.path());
        std::error_code typeError;
        // Only folders whose names start with "Lesson", in any case, count as lessons. Names are
        // compared and sorted raw and decoded afterwards.
        if (!EqualsIgnoringCase(std::string_view(name).substr(0, 6), "Lesson") || !entry.is_directory(typeError)) {
            continue;
        }
        listing.names.push_back(name);
    }
    // This is plain character order ignoring case, not ListLesson's numeric order, so "Lesson 10"
    // sorts before "Lesson 2".
    std::sort(listing.names.begin(), listing.names.end(), LessThanIgnoringCase);
    for (std::string& name : listing.names) {
        name = DisplayName(name);
    }
    return listing;
}

std::vector<std::string> FillLessonList(std::string_view strFullPath)
{
    return ListLesson(strFullPath).names;
}

void ListLessonTitles(std::string_view lessonPath, LessonTitles& titles)
{
    // Every output is cleared first, so a reused LessonTitles never mixes in an earlier lesson. On
    // an empty path they all stay empty.
    titles.m_names.clear();
    titles.m_nameSpans.clear();
    titles.m_titles.clear();
    titles.m_spans.clear();
    titles.m_error.clear();
    const std::string lesson = TextOf(FolderPath(lessonPath));
    if (lesson.empty()) {
        return;
    }
    // m_path holds the folder plus '/'. It also serves as a scratch buffer, cut back to
    // `folderLength` before each name whose type the listing does not give.
    titles.m_path = FileSystemPath(lesson);
    const std::string folder = titles.m_path;
    titles.m_path += '/';
    const std::size_t folderLength = titles.m_path.size();
    // m_names collects the raw names back to back, and m_nameSpans holds their (offset, length)
    // pairs. Offsets are used rather than views because appending may move m_names' storage.
    const int readError = system::ForEachEntry(folder, [&titles, folderLength](std::string_view name,
                                                                              system::EntryType type) {
        // As std::filesystem splits a name: a leading dot alone starts no extension.
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || !EqualsIgnoringCase(name.substr(dot), ".sau")) {
            return;
        }
        bool directory = type == system::EntryType::Folder;
        // Only when the listing cannot tell the kind is the entry's status looked up by its full
        // path.
        if (type == system::EntryType::Unknown) {
            titles.m_path.resize(folderLength);
            titles.m_path += name;
            directory = system::KindOfPath(titles.m_path) == system::FileKind::Folder;
        }
        if (!directory) {
            titles.m_nameSpans.emplace_back(static_cast<std::uint32_t>(titles.m_names.size()),
                                            static_cast<std::uint32_t>(name.size()));
            titles.m_names.append(name);
        }
    });
    // On failure the partial result is discarded, and the error text comes from ListLesson on the
    // same path.
    if (readError != 0) {
        titles.m_nameSpans.clear();
        titles.m_error = ListLesson(lessonPath).error;
        return;
    }
    // Sorted as ListLesson sorts, before '^' turns back into '?'.
    const std::string_view names = titles.m_names;
    std::sort(titles.m_nameSpans.begin(), titles.m_nameSpans.end(), [names](const auto& a, const auto& b) {
        return LessThanAsListed(names.substr(a.first, a.second), names.substr(b.first, b.second));
    });
    constexpr std::size_t extension = 4; // ".sau"
    for (const auto& [offset, length] : titles.m_nameSpans) {
        const std::string_view name = names.substr(offset, length);
        const std::size_t start = titles.m_titles.size();
        // ASCII names are already UTF-8, and DisplayName would return them unchanged, so they skip
        // decoding. Every name here ends in the four bytes of ".sau", which are cut.
        if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            titles.m_titles.append(name.substr(0, name.size() - extension));
        } else {
            // Names that are not ASCII are shown as ListLesson shows them.
            std::string shown = DisplayName(name);
            if (shown.size() >= extension &&
                EqualsIgnoringCase(std::string_view(shown).substr(shown.size() - extension), ".sau")) {
                shown.resize(shown.size() - extension);
            } else {
                shown = DisplayName(name.substr(0, name.size() - extension));
            }
            titles.m_titles.append(shown);
        }
        // m_spans locate each title in m_titles, just as m_nameSpans locate the raw names in
        // m_names.
        titles.m_spans.emplace_back(static_cast<std::uint32_t>(start),
                                    static_cast<std::uint32_t>(titles.m_titles.size() - start));
    }
    // One pass over all titles does what FileNameToTitle does to each. No span changes, because
    // one byte replaces one byte.
    std::replace(titles.m_titles.begin(), titles.m_titles.end(), '^', '?');
}

bool IsLessonFolder(std::string_view lessonPath)
{
    const fs::path folder = FolderPath(lessonPath);
    const std::string name = FileName(folder);
    std::error_code error;
    // The name test needs no disk access, so it goes first. The folder must then exist on disk and
    // hold at least one ".sau" file.
    if (!EqualsIgnoringCase(std::string_view(name).substr(0, 6), "Lesson") ||
        !fs::is_directory(PathOf(FileSystemPath(TextOf(folder))), error)) {
        return false;
    }
    return !ListLesson(lessonPath).names.empty();
}

std::vector<std::string> LessonFolders(std::string_view bookPath)
{
    return ListBook(bookPath).names;
}

std::string FindSentenceItem(const std::vector<std::string>& items, int n)
{
    for (const std::string& item : items) {
        // The first item whose leading number is `n` is returned. With none, the result is the
        // last item, or an empty string when there are no items.
        if (SentenceNumber(item) == n) {
            return item;
        }
    }
    return items.empty() ? std::string() : items.back();
}

} // namespace lectoria::library
