// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lectoria::grammar {
struct RuleTable;
}

namespace lectoria::cli {

/// Up to `count` entries of `names` closest to `wanted` by edit distance over characters (not
/// bytes, so a Chinese name counts each character once), nearest first; ties keep list order.
std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& names,
                                      std::size_t count = 3);

/// Empty when `selection` ("parent[+child[+grandchild]]") names a topic of `table`, level by
/// level; otherwise a message that names the first unknown part and the nearest valid names.
std::string CheckTopicSelection(const grammar::RuleTable& table, std::string_view selection);

/// Empty when every book of the '/'-separated `books` is a readable folder of the library at
/// `root` whose lesson folders can all be read; otherwise what is wrong and where, with the
/// nearest book folder names for a book that is not there.
std::string CheckBooks(const std::string& root, std::string_view books);

/// Whether the library root can be listed and every book of the '/'-separated `books` names a
/// folder in it: what a search cannot tell from reading, where a missing book is just empty.
bool BooksAreFolders(const std::string& root, std::string_view books);

/// The library a command works on: the folder `--root` gave, or the learner's own library (the
/// one the window opens) when it gave none.
struct LibraryRoot
{
    std::string path;
    bool isDefault = false;

    /// "cannot read library root 'PATH'", saying for the default one where it comes from.
    std::string Unreadable() const;
};
LibraryRoot ChosenLibraryRoot(const std::string& given);

/// Empty when the folder can be listed; otherwise the system's reason.
std::string FolderProblem(const std::string& folder);

/// `text` on one line: line breaks, tabs and other control bytes written as \n, \r, \t, \xHH.
std::string OneLine(std::string_view text);

/// An output file being written: a temporary file beside it (".OUT.lectoria-PID.XXXXXX") that
/// replaces it by one rename, so that a failure leaves OUT as it was. The temporary file goes on
/// every way out: a failure, the object's end, a termination signal (through InterruptCleanup);
/// those a killed process left in OUT's folder are deleted by the next command writing there.
class StagedOutput
{
public:
    StagedOutput() = default;
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    /// Refuses an OUT that is the same file as `in` (however spelt) or that exists and is not a
    /// regular file (a FIFO, a device, a folder), then makes the temporary file. Empty on success,
    /// otherwise the message.
    std::string Begin(const std::string& in, const std::string& out);
    /// The temporary file.
    const std::string& path() const { return m_temporary; }
    /// Writes all of `bytes` to the temporary file; false with `problem` set when it could not.
    bool Write(const std::string& bytes, std::string& problem);
    /// Puts the temporary file in OUT's place. Empty on success, otherwise the message.
    std::string Commit();
    /// Deletes the temporary file.
    void Discard();

private:
    std::filesystem::path m_target;
    std::string m_out;
    std::string m_temporary;
    int m_descriptor = -1;
};

/// A private file in the system's temporary folder ("lectoria-WHAT-PID-XXXXXX") that goes on every
/// way out: the object's end or a termination signal (through InterruptCleanup). Files of this
/// kind that a killed process of this user left are removed when the next one is made.
class PrivateTemporaryFile
{
public:
    explicit PrivateTemporaryFile(const std::string& what);
    ~PrivateTemporaryFile();
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

    /// The file, or empty (with `problem` saying why) when none could be made.
    const std::string& path() const { return m_path; }
    const std::string& problem() const { return m_problem; }

private:
    std::string m_path;
    std::string m_problem;
};

/// Scrambles `in` into `out` through a StagedOutput. Empty on success, otherwise the message.
std::string ScrambleSafely(const std::string& in, const std::string& out);

} // namespace lectoria::cli
