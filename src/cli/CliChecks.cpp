// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "grammar/RuleTable.h"
#include "grammar/TextRules.h"
#include "Interrupts.h"
#include "library/RegularFiles.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "library/UserLibrary.h"

namespace fs = std::filesystem;

namespace lectoria::cli {

namespace {

// The characters of UTF-8 text as code points; a byte that starts no valid sequence counts as one
// character of its own.
std::u32string Characters(std::string_view text)
{
    // Decodes by hand. A lead byte below 0x80 is one byte, 110xxxxx starts two, 1110xxxx three and
    // 11110xxx four; anything else, a stray continuation byte included, counts as one.
    // Continuation bytes are not checked, so only the lead decides the length.
    std::u32string characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 1;
        // A sequence cut short by the end of the text gives its lead byte alone as a character,
        // and decoding goes on from the next byte.
        if (i + length > text.size()) {
            characters.push_back(lead);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three, 0x07
        // for four. Each continuation byte then adds its low six bits. For example, C3 A9 gives
        // (0x03 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        characters.push_back(code);
        i += length;
    }
    return characters;
}

// Levenshtein distance with unit costs, keeping only two rows of the table. Row i holds the
// distances from the first i characters of `a` to every prefix of `b`. For example, "cat" to "cut"
// is 1 and "gramar" to "grammer" is 2. An empty `a` gives b.size().
std::size_t EditDistance(const std::u32string& a, const std::u32string& b)
{
    std::vector<std::size_t> previous(b.size() + 1);
    std::iota(previous.begin(), previous.end(), std::size_t{0});
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // After the swap, `previous` holds the row just filled, so once the loop ends the last row
        // is in `previous`, not `current`.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        // Each name is quoted and joined with ", ", as in 'a', 'b'. No names give an empty string.
        text += (text.empty() ? "" : ", ") + ("'" + name + "'");
    }
    return text;
}

std::string UnknownName(const std::string& what, std::string_view wanted, const std::vector<std::string>& names,
                        const std::string& where)
{
    // For example: "no topic 'x' under 'p' (nearest: 'a', 'b')". When `names` is empty, no nearest
    // part is added.
    std::string message = "no " + what + " '" + std::string(wanted) + "'" + where;
    const std::vector<std::string> nearest = NearestNames(wanted, names);
    return nearest.empty() ? message : message + " (nearest: " + Joined(nearest) + ")";
}

bool IsLessonFolderName(const std::string& name)
{
    // Compares only the first six bytes, with ASCII letters folded to lower case. "Lesson 3" and
    // "LESSON12" match; "Less" and "lessen" do not.
    if (name.size() < 6) {
        return false;
    }
    std::string prefix = name.substr(0, 6);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return prefix == "lesson";
}

// Folder names directly inside `folder`, in listing order.
std::vector<std::string> SubfolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A listing error ends the loop quietly, so the caller gets the names read up to that point.
    // directory_entry::is_directory follows links, so a link to a folder counts.
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) {
            names.push_back(it->path().filename().string());
        }
    }
    return names;
}

} // namespace

std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& names, std::size_t count)
{
    const std::u32string target = Characters(wanted);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const std::string& name : names) {
        // A name listed twice is ranked once. The check is a linear scan of what has been ranked
        // so far.
        const bool seen =
            std::any_of(ranked.begin(), ranked.end(), [&name](const auto& r) { return r.second == name; });
        if (!seen) {
            ranked.emplace_back(EditDistance(target, Characters(name)), name);
        }
    }
    // stable_sort on distance alone keeps equally distant names in their order in `names`. A
    // `count` of 0 gives an empty result.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> nearest;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) {
        nearest.push_back(ranked[i].second);
    }
    return nearest;
}

std::string CheckTopicSelection(const grammar::RuleTable& table, std::string_view selection)
{
    // Splits on '+' into parent, child and grandchild. Each level is checked only after the one
    // above it has matched.
    const std::vector<std::string> parts = grammar::SplitList(selection, '+');
    if (parts.size() > 3) {
        return "topic '" + std::string(selection) + "' has more than three parts (parent+child+grandchild)";
    }
    const std::string hint = "; 'lectoria-cli rules' lists every topic";
    const std::vector<std::string> parents = grammar::SplitList(table.ParentTopicList, '/');
    // The parent's position is kept, because it indexes ChildTopicLists, which is read as parallel
    // to ParentTopicList.
    const auto p = std::find(parents.begin(), parents.end(), parts[0]);
    if (p == parents.end()) {
        return UnknownName("topic", parts[0], parents, "") + hint;
    }
    if (parts.size() < 2) {
        return std::string();
    }
    const std::size_t parent = static_cast<std::size_t>(p - parents.begin());
    const std::vector<std::string> children = grammar::SplitList(table.ChildTopicLists[parent], '/');
    const auto c = std::find(children.begin(), children.end(), parts[1]);
    if (c == children.end()) {
        return UnknownName("topic", parts[1], children, " under '" + parts[0] + "'") + hint;
    }
    if (parts.size() < 3) {
        return std::string();
    }
    // The grandchild names come from FillGrandchildCombo for the parent and child positions found
    // above. The selection's third part is then looked up among them.
    const grammar::GrandchildCombo grandchildren = grammar::FillGrandchildCombo(
        table, static_cast<int>(parent), static_cast<int>(c - children.begin()), std::string_view());
    if (std::find(grandchildren.names.begin(), grandchildren.names.end(), parts[2]) == grandchildren.names.end()) {
        return UnknownName("topic", parts[2], grandchildren.names, " under '" + parts[0] + "+" + parts[1] + "'") + hint;
    }
    return std::string();
}

std::string FolderProblem(const std::string& folder)
{
    std::error_code error;
    // Opening an iterator is enough to tell whether the folder can be listed. An empty folder
    // lists without error.
    fs::directory_iterator it(fs::path(folder), error);
    return error ? error.message() : std::string();
}

LibraryRoot ChosenLibraryRoot(const std::string& given)
{
    // A given root is used exactly as written. Only the default path gets its trailing separators
    // trimmed.
    if (!given.empty()) {
        return {given, false};
    }
    std::string own = library::UserLibraryDirectory();
    // Printed paths read better without the separator the window's own use ends it with.
    while (own.size() > 1 && own.back() == library::kPathSeparator) {
        own.pop_back();
    }
    return {own, true};
}

std::string LibraryRoot::Unreadable() const
{
    std::string message = "cannot read library root '" + path + "'";
    if (isDefault) {
        message += " (the learner's own library, made when the window first starts; give --root ROOT for "
                   "another library)";
    }
    return message;
}

std::string CheckBooks(const std::string& root, std::string_view books)
{
    if (const std::string problem = FolderProblem(root); !problem.empty()) {
        return "cannot read library root '" + root + "': " + problem;
    }
    // An empty part, as from "a//b" or a leading '/', fails the folder test below. It is then
    // reported as an unknown book.
    for (const std::string& book : grammar::SplitList(books, '/')) {
        const fs::path bookPath = fs::path(root) / book;
        std::error_code error;
        if (book.empty() || !fs::is_directory(bookPath, error)) {
            return UnknownName("book", book, SubfolderNames(root), " in the library at '" + root + "'");
        }
        if (const std::string problem = FolderProblem(bookPath.string()); !problem.empty()) {
            return "cannot read book folder '" + bookPath.string() + "': " + problem;
        }
        // Only entries that start with "lesson" and are folders get their own FolderProblem check.
        // `error` is shared with the is_directory call: an entry whose type cannot be read ends
        // the listing, and that is reported below as an unreadable book folder.
        for (fs::directory_iterator it(bookPath, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (!IsLessonFolderName(name) || !it->is_directory(error)) {
                continue;
            }
            if (const std::string problem = FolderProblem(it->path().string()); !problem.empty()) {
                return "cannot read lesson folder '" + it->path().string() + "': " + problem;
            }
        }
        if (error) {
            return "cannot read book folder '" + bookPath.string() + "': " + error.message();
        }
    }
    return std::string();
}

bool BooksAreFolders(const std::string& root, std::string_view books)
{
    if (!FolderProblem(root).empty()) {
        return false;
    }
    // Unlike CheckBooks, this opens no book or lesson folder. It only needs every book to exist as
    // a folder under a listable root.
    for (const std::string& book : grammar::SplitList(books, '/')) {
        std::error_code error;
        if (book.empty() || !fs::is_directory(fs::path(root) / book, error)) {
            return false;
        }
    }
    return true;
}

std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    // Bytes 0x80 and above pass through untouched, so UTF-8 titles stay readable. Only ASCII
    // control bytes and DEL are escaped.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Four characters such as "\x1B" plus the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

namespace {

constexpr const char* kTemporaryMark = ".lectoria-";
// A temporary name stays within the 255 bytes a file name may have.
constexpr std::size_t kTemporaryNameBytes = 200;

// ".NAME.lectoria-PID.": what every temporary file for NAME made by process PID starts with.
std::string TemporaryPrefix(const std::string& name, long pid)
{
    // Cutting NAME to 200 bytes leaves room for the dot, the mark, the PID, a dot and mkstemp's
    // six characters within the 255-byte name limit.
    return "." + name.substr(0, kTemporaryNameBytes) + kTemporaryMark + std::to_string(pid) + ".";
}

// Deletes the temporary files in `folder` that an output of this program was being written to
// (".NAME.lectoria-PID.XXXXXX") by a process of this user that has ended (killed before it could
// clean up); a file of a process still running is its own business, any other file the user's.
void RemoveStaleTemporaries(const fs::path& folder)
{
    const std::string mark = kTemporaryMark;
    std::error_code error;
    // A target with no folder part, such as plain "out.mp3", has an empty parent path, so the
    // current folder is swept.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        // rfind takes the last mark, so a NAME that itself contains ".lectoria-" still parses.
        // Requiring the mark at position 2 or later demands a leading dot and at least one byte of
        // NAME.
        const std::size_t at = entry.rfind(mark);
        if (entry.size() < 2 || entry[0] != '.' || at == std::string::npos || at < 2) {
            continue;
        }
        const std::string rest = entry.substr(at + mark.size());
        const std::size_t dot = rest.find('.');
        // After the mark must come 1 to 12 digits, a dot and exactly six more characters. For
        // example, "4242.Ab12Cd" gives dot = 4 and PID 4242. Any other shape is treated as someone
        // else's file.
        if (dot == 0 || dot == std::string::npos || dot > 12 || rest.size() - dot - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dot) {
            continue;
        }
        struct stat info;
        // lstat does not follow links, so only a regular file owned by the effective user is ever
        // removed, never what a link points to.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        // The running process is alive, so its own temporary files are kept. Only those of ended
        // processes go.
        if (!library::ProcessAlive(std::stol(rest.substr(0, dot)))) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

} // namespace

PrivateTemporaryFile::PrivateTemporaryFile(const std::string& what)
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error) {
        folder = "/tmp";
    }
    const std::string start = "lectoria-" + what + "-";
    // Runs the same stale-file sweep as RemoveStaleTemporaries, but for the
    // "lectoria-WHAT-PID-XXXXXX" shape. Only files whose prefix matches this `what` are
    // considered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, start.size(), start) != 0) {
            continue;
        }
        const std::string rest = name.substr(start.size());
        const std::size_t dash = rest.find('-');
        struct stat info;
        if (dash == 0 || dash == std::string::npos || dash > 12 || rest.size() - dash - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dash || ::lstat(it->path().c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        if (!library::ProcessAlive(std::stol(rest.substr(0, dash)))) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    // Embedding the PID is what lets a later sweep tell whether the owner has ended.
    std::string pattern = (folder / (start + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkstemp and TrackTemporaryFile run inside one SignalsHeld scope, so they happen as one step
    // with respect to the signals it holds.
    const SignalsHeld held;
    const int descriptor = ::mkstemp(pattern.data());
    // On failure m_path stays empty and m_problem says why, so callers must check path() before
    // using it.
    if (descriptor < 0) {
        m_problem = "cannot make a temporary file in '" + folder.string() + "': " + std::strerror(errno);
        return;
    }
    ::close(descriptor);
    m_path = pattern;
    TrackTemporaryFile(m_path);
}

PrivateTemporaryFile::~PrivateTemporaryFile()
{
    // A file that was never made leaves nothing to unlink. Unlinking comes before
    // ForgetTemporaryFile, so the file stays tracked until it is gone.
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        ForgetTemporaryFile(m_path);
    }
}

StagedOutput::~StagedOutput()
{
    Discard();
}

void StagedOutput::Discard()
{
    // Calling this twice, or after Commit has cleared m_temporary, does nothing. That is what lets
    // the destructor call it unconditionally.
    if (m_temporary.empty()) {
        return;
    }
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    ::unlink(m_temporary.c_str());
    ForgetTemporaryFile(m_temporary);
    m_temporary.clear();
}

std::string StagedOutput::Begin(const std::string& in, const std::string& out)
{
    // Checked first, since renaming the result over IN would destroy the source while it is being
    // read.
    if (library::SameFile(in, out)) {
        return "IN and OUT are the same file ('" + out + "'); write to another file";
    }
    int kindError = 0;
    const library::FileKind kind = library::KindOf(out, &kindError);
    if (kind == library::FileKind::Unknown) {
        return "cannot write '" + out + "': " + std::strerror(kindError);
    }
    // Renaming over a FIFO or a device would replace the node itself (as root, /dev/null too).
    if (kind != library::FileKind::Regular && kind != library::FileKind::Missing) {
        return "cannot write '" + out + "': it " + library::KindText(kind);
    }
    // Writing through a link writes the file it points to, as a plain write would.
    std::error_code error;
    m_target = fs::path(out);
    if (fs::is_symlink(m_target, error)) {
        // weakly_canonical resolves the link chain even when its final target does not exist yet.
        // The rename in Commit then replaces the pointed-to file and leaves the link in place.
        m_target = fs::weakly_canonical(m_target, error);
        if (error) {
            return "cannot write '" + out + "': " + error.message();
        }
    }
    const fs::path folder = m_target.parent_path();
    const std::string name = m_target.filename().string();
    // The temporary file goes in the target's own folder, so the rename in Commit stays within one
    // file system.
    RemoveStaleTemporaries(folder);

    std::string temporary = (folder / (TemporaryPrefix(name, static_cast<long>(::getpid())) + "XXXXXX")).string();
    {
        const SignalsHeld held;
        m_descriptor = ::mkstemp(temporary.data());
        if (m_descriptor < 0) {
            return "cannot write '" + out + "': " + std::strerror(errno);
        }
        m_temporary = temporary;
        TrackTemporaryFile(m_temporary);
    }
    // mkstemp makes the file private; the result gets the mode an ordinary new file (or the old
    // OUT) would have.
    struct stat old;
    mode_t mode = 0;
    // An existing OUT keeps its permission bits, setuid and sticky included. m_target is already
    // resolved, so stat reads the real file.
    if (::stat(m_target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put straight back. With a
        // mask of 022, a new OUT gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_descriptor, mode);
    m_out = out;
    return std::string();
}

bool StagedOutput::Write(const std::string& bytes, std::string& problem)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the buffer, so the loop resumes after what was written.
        // EINTR retries the same call.
        const ssize_t count = ::write(m_descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A write that reports 0 bytes is reported as a full disk (ENOSPC) so the loop cannot
        // spin.
        if (count <= 0) {
            problem = "cannot write '" + m_out + "': " + std::strerror(count < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

std::string StagedOutput::Commit()
{
    if (m_descriptor >= 0) {
        // close can report a write that failed late, so its result decides whether OUT is replaced
        // at all.
        const int closed = ::close(m_descriptor);
        m_descriptor = -1;
        if (closed != 0) {
            const std::string problem = "cannot write '" + m_out + "': " + std::strerror(errno);
            Discard();
            return problem;
        }
    }
    // The target may have become a FIFO or a device since Begin looked.
    const library::FileKind kind = library::KindOf(m_target.string());
    // OUT is checked again here because it may have changed since Begin looked.
    if (kind != library::FileKind::Regular && kind != library::FileKind::Missing) {
        Discard();
        return "cannot write '" + m_out + "': it " + library::KindText(kind);
    }
    std::error_code error;
    fs::rename(fs::path(m_temporary), m_target, error);
    if (error) {
        const std::string problem = "cannot write '" + m_out + "': " + error.message();
        Discard();
        return problem;
    }
    // Once renamed, the file is OUT itself, so it is forgotten and the name cleared; the
    // destructor must not delete the new OUT.
    ForgetTemporaryFile(m_temporary);
    m_temporary.clear();
    return std::string();
}

std::string ScrambleSafely(const std::string& in, const std::string& out)
{
    StagedOutput output;
    if (std::string problem = output.Begin(in, out); !problem.empty()) {
        return problem;
    }
    // The scrambler writes into the temporary file, never into OUT directly. OUT therefore changes
    // only through Commit.
    const library::AudioResult result = library::ScrambleFile(in, output.path());
    if (!result.ok()) {
        output.Discard();
        if (result.error == library::AudioError::SourceUnreadable) {
            return "cannot read " + result.detail;
        }
        // Keeps only the system reason after the last ": " so the message names OUT rather than
        // the temporary file. For example, a detail ending ": Permission denied" gives "cannot
        // write 'OUT': Permission denied".
        const std::size_t reason = result.detail.rfind(": ");
        return "cannot write '" + out + "'" + (reason == std::string::npos ? "" : result.detail.substr(reason));
    }
    return output.Commit();
}

} // namespace lectoria::cli
