// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool against hostile input: a scramble onto its own input or a full disk,
// unknown topics and books, titles with line breaks, output that cannot be written and folders
// that cannot be read. Some cases run the real program, so that its standard output and its
// user are the real ones.
#include "Cli.h"
#include "CliRunning.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "grammar/RuleTable.h"
#include "grammar/TextRules.h"

using lectoria::cli::kOutputError;
using lectoria::cli::kUsageError;
using lectoria::cli::RunCli;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;
namespace grammar = lectoria::grammar;

using lectoria::test::Cli;
using lectoria::test::CliRun;

namespace {

/// Where the program's standard output goes.
enum class Output
{
    Pipe,
    // /dev/full accepts the open but fails every write with ENOSPC.
    DevFull,
    // The program starts with no descriptor for standard output.
    Closed,
    ClosedPipe, ///< a pipe whose reader has gone
};

/// Runs the built lectoria-cli. `unprivileged` runs it as the user nobody when the tests run as
/// root, who could otherwise read every folder.
CliRun RunProgram(const std::vector<std::string>& args, Output output = Output::Pipe, bool unprivileged = false)
{
    // Two pipes carry the child's standard output and standard error back to the parent.
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return CliRun{-1, "", ""};
    }
    // argv[0] is the program path, followed by the given arguments. The pointer list ends with
    // nullptr, as execv requires.
    std::vector<std::string> argv = {LECTORIA_CLI_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // arg must be non-const so that data() yields char*. The strings in argv stay alive in the
    // child until execv.
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // In the child, standard error always goes to errPipe, and standard output goes wherever
        // `output` says.
        dup2(errPipe[1], STDERR_FILENO);
        if (output == Output::Pipe) {
            dup2(outPipe[1], STDOUT_FILENO);
        } else if (output == Output::DevFull) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
            close(full);
        } else if (output == Output::ClosedPipe) {
            // The read end is closed before exec, so writes to standard output meet a pipe with no
            // reader. They fail with EPIPE or raise SIGPIPE, and a death by that signal would show
            // as 128 plus its number.
            int gone[2];
            if (pipe(gone) != 0) {
                // 125 reports a failed pipe in the child, kept apart from the 126 and 127 that are
                // checked below.
                _exit(125);
            }
            close(gone[0]);
            dup2(gone[1], STDOUT_FILENO);
            close(gone[1]);
        } else {
            close(STDOUT_FILENO);
        }
        // Only the dup'd copies stay open in the program, so it holds no stray pipe ends beyond
        // its own standard output and standard error.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        // Supplementary groups and the group ids are dropped first, while the process is still
        // root. After setresuid it could no longer change them.
        if (unprivileged && getuid() == 0) {
            // 65534 is used as both the uid and the gid of the user nobody.
            const uid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                setresuid(nobody, nobody, nobody) != 0) {
                _exit(126);
            }
        }
        // execv returns only when it fails, and 127 reports that.
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // The parent closes its write ends so that read returns 0 once the child's copies are gone.
    // Without this the loop would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    CliRun run{-1, "", ""};
    // Both streams are drained together, so a child that fills one pipe while the parent waits on
    // the other cannot stall.
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int remaining = 2;
    // The loop ends when both streams are retired, or when poll fails or sees nothing for 10
    // seconds.
    while (remaining > 0 && poll(streams, 2, 10000) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (streams[k].fd < 0 || streams[k].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(streams[k].fd, buffer, sizeof buffer);
            // A read of 0 (end of file) or an error retires that stream. Setting fd to -1 makes
            // poll ignore it and makes the loop skip it.
            if (count <= 0) {
                close(streams[k].fd);
                streams[k].fd = -1;
                --remaining;
            } else {
                texts[k]->append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A killed child reports 128 plus its signal, as a shell does: SIGPIPE, signal 13, gives 141.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_NE(run.status, 126) << "could not become the user nobody";
    EXPECT_NE(run.status, 127) << "could not start " << LECTORIA_CLI_PROGRAM;
    return run;
}

// Each output names the input itself, either directly, through a symbolic link, or through a hard
// link that shares its inode. Each one must be refused and leave "abc" intact.
TEST(CliScrambleSafety, SameFileLinkOrHardLinkIsRefusedAndTheInputStaysWhole)
{
    TempFolder folder;
    const fs::path in = folder.Write("a.sau", "abc");
    fs::create_symlink(in, folder.path() / "link.sau");
    fs::create_hard_link(in, folder.path() / "hard.sau");
    for (const char* out : {"a.sau", "link.sau", "hard.sau"}) {
        const CliRun run = Cli({"scramble", in.string(), (folder.path() / out).string()});
        EXPECT_EQ(run.status, kUsageError) << out;
        EXPECT_NE(run.err.find("same file"), std::string::npos) << out << ": " << run.err;
        EXPECT_EQ(ReadBytes(in), "abc") << out;
    }
}

TEST(CliScrambleSafety, AFailedWriteLeavesTheOldOutputAndNoTemporaryFile)
{
    TempFolder folder;
    const fs::path in = folder.Write("in.mp3", std::string(100000, 'x'));
    const fs::path out = folder.Write("out.sau", "old content");
    // A file-size limit makes the write fail part-way, as a full disk does.
    lectoria::test::FileSizeLimit limit(1000);
    // If active() is false, no limit was set and the scramble would succeed, so the test stops
    // here.
    ASSERT_TRUE(limit.active());
    const CliRun run = Cli({"scramble", in.string(), out.string()});
    // Lifted straight after the run so that the later writes in this test are not cut off at 1000
    // bytes.
    limit.Lift();

    EXPECT_EQ(run.status, kUsageError);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(out), "old content");
    // Exactly two entries, in.mp3 and out.sau, show that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);

    // Through a link to another file, that file is written and the link stays.
    const fs::path target = folder.Write("target.sau", "old");
    fs::create_symlink(target, folder.path() / "to-target.sau");
    const fs::path small = folder.Write("small.mp3", std::string("\x00\xa6", 2));
    EXPECT_EQ(Cli({"scramble", small.string(), (folder.path() / "to-target.sau").string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(folder.path() / "to-target.sau"));
    // The scrambled bytes land in target itself rather than in a new file that replaces the link.
    EXPECT_EQ(ReadBytes(target), std::string("\xa6\x00", 2));
}

TEST(CliTopics, UnknownTopicsAreErrorsThatNameTheNearestTopics)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* nearest; // one of the names the message must offer
    };
    // Every case must give kUsageError, no standard output, and a message that offers the named
    // topic. The last case has four parts, and its message must speak of three parts.
    const Case cases[] = {
        {{"match", "--topic", "nonsense", "It has gone."}, "'所有'"},
        {{"rule", "nonsense"}, "'所有'"},
        {{"rule", "时态+现在完成时x"}, "'现在完成时'"},
        {{"rule", "代词+反身代词+myselff"}, "'myself'"},
        {{"match", "--topic", "时态+现在完成", "It has gone."}, "'现在完成时'"},
        {{"rule", "时态+现在完成时+所有+所有"}, "three parts"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, kUsageError) << testing::PrintToString(c.args);
        EXPECT_TRUE(run.out.empty()) << testing::PrintToString(c.args);
        EXPECT_NE(run.err.find(c.nearest), std::string::npos) << run.err;
    }
    // Every topic of the tree is accepted, odd names (blanks, a tab) included.
    grammar::RuleTable table;
    grammar::BuildRuleTable(table);
    // Walks the whole topic tree. Parents come from splitting on '/', each parent's children come
    // from the list at the same index, and the grandchildren come from FillGrandchildCombo. Every
    // full selection must be accepted by "rule".
    const std::vector<std::string> parents = grammar::SplitList(table.ParentTopicList, '/');
    int topics = 0;
    for (std::size_t p = 0; p < parents.size(); ++p) {
        const std::vector<std::string> children = grammar::SplitList(table.ChildTopicLists[p], '/');
        for (std::size_t c = 0; c < children.size(); ++c) {
            const std::string selection = parents[p] + "+" + children[c];
            for (const std::string& grandchild :
                 grammar::FillGrandchildCombo(table, static_cast<int>(p), static_cast<int>(c), "").names) {
                ASSERT_EQ(Cli({"rule", selection + "+" + grandchild}).status, 0) << selection << "+" << grandchild;
                ++topics;
            }
        }
    }
    // More than 1000 selections shows that the walk really covered a populated tree.
    EXPECT_GT(topics, 1000);
    // A one-part selection and a two-part selection are accepted as well.
    EXPECT_EQ(Cli({"rule", "时态"}).status, 0);
    EXPECT_EQ(Cli({"match", "--topic", "时态+现在完成时", "It has gone."}).status, 0);
}

// A library with the book "Some English Songs". Its two lessons hold sentence files whose names
// contain a newline or a tab. Beside it is "Other Book", which has no lessons.
class CliLibrary : public testing::Test
{
protected:
    CliLibrary()
    {
        m_root.Write("Some English Songs/Lesson 001 Songs/01 Sing, cat!.sau");
        m_root.Write("Some English Songs/Lesson 002 Lines/01 Two\nlines.sau");
        m_root.Write("Some English Songs/Lesson 002 Lines/02 A\ttab.sau");
        fs::create_directories(m_root.path() / "Other Book");
    }
    // Builds the arguments for a search of the given books. The default topic is 所有 at all three
    // levels.
    std::vector<std::string> Search(const std::string& books, const std::string& topic = "所有+所有+所有") const
    {
        return {"search", "--root", m_root.path().string(), "--books", books, "--topic", topic};
    }
    std::string Folder(const std::string& relative) const { return (m_root.path() / relative).string(); }

    TempFolder m_root;
};

TEST_F(CliLibrary, UnknownBooksAndTopicsInASearchAreErrors)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // A near miss of a book name is answered with the real name. A trailing slash asks for an
    // empty book name, which is reported as ''.
    const Case cases[] = {
        {Search("Some English Song"), "'Some English Songs'"},
        {Search("Other Book/Nowhere"), "no book 'Nowhere'"},
        {Search("Some English Songs/"), "no book ''"},
        {Search("Some English Songs", "garbage"), "no topic 'garbage'"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, kUsageError) << testing::PrintToString(c.args);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // A book without lessons is in the library; it finds nothing.
    const CliRun empty = Cli(Search("Other Book"));
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(empty.out.empty());
}

TEST_F(CliLibrary, TitlesWithControlCharactersPrintOnOneLine)
{
    const CliRun lesson = Cli({"lesson", Folder("Some English Songs/Lesson 002 Lines")});
    EXPECT_EQ(lesson.status, 0) << lesson.err;
    // Control characters print as backslash escapes, so each title stays on one line: a newline
    // becomes the two characters "\n".
    EXPECT_EQ(lesson.out, "01 Two\\nlines\n02 A\\ttab\n");
    const CliRun search = Cli(Search("Some English Songs"));
    EXPECT_EQ(search.status, 0) << search.err;
    // Each search result joins book, lesson and title with backslashes, one result per line.
    EXPECT_EQ(search.out, "Some English Songs\\Lesson 001 Songs\\01 Sing, cat!\n"
                          "Some English Songs\\Lesson 002 Lines\\01 Two\\nlines\n"
                          "Some English Songs\\Lesson 002 Lines\\02 A\\ttab\n");
}

TEST_F(CliLibrary, UnreadableLessonOrBookFoldersAreErrors)
{
    // The user nobody must reach the library to find the one folder it cannot read.
    fs::permissions(m_root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const fs::path lesson = m_root.path() / "Some English Songs" / "Lesson 002 Lines";
    // All permissions are taken from one lesson folder. owner_all is given back afterwards so that
    // the folder can be removed.
    fs::permissions(lesson, fs::perms::none);
    const CliRun listed = RunProgram({"lesson", lesson.string()}, Output::Pipe, true);
    EXPECT_EQ(listed.status, kUsageError) << listed.out;
    EXPECT_NE(listed.err.find("cannot read lesson folder"), std::string::npos) << listed.err;
    const CliRun searched = RunProgram(Search("Some English Songs"), Output::Pipe, true);
    EXPECT_EQ(searched.status, kUsageError) << searched.out;
    // The search message names the lesson folder it could not read.
    EXPECT_NE(searched.err.find("Lesson 002 Lines"), std::string::npos) << searched.err;
    fs::permissions(lesson, fs::perms::owner_all);

    const fs::path book = m_root.path() / "Other Book";
    fs::permissions(book, fs::perms::none);
    const CliRun bookless = RunProgram(Search("Other Book"), Output::Pipe, true);
    EXPECT_EQ(bookless.status, kUsageError) << bookless.out;
    EXPECT_NE(bookless.err.find("cannot read book folder"), std::string::npos) << bookless.err;
    fs::permissions(book, fs::perms::owner_all);

    // The root's permissions are saved and then restored, so that the fixture can still remove the
    // library afterwards.
    const auto rootPermissions = fs::status(m_root.path()).permissions();
    fs::permissions(m_root.path(), fs::perms::none);
    const CliRun rootless = RunProgram(Search("Other Book"), Output::Pipe, true);
    EXPECT_EQ(rootless.status, kUsageError) << rootless.out;
    EXPECT_NE(rootless.err.find("cannot read library root"), std::string::npos) << rootless.err;
    fs::permissions(m_root.path(), rootPermissions);
}

/// A stream buffer that takes nothing, like a full disk.
class RefusingBuffer : public std::streambuf
{
protected:
    // Returning eof from overflow tells the stream that no character could be written, so the
    // ostream fails on its first output.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CliOutput, OutputThatCannotBeWrittenIsAFailureWithAMessage)
{
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::istringstream in;
    std::ostringstream err;
    // An in-process run: the writer fails at once, and RunCli must return kOutputError with a
    // message.
    EXPECT_EQ(RunCli({"rules"}, in, out, err), kOutputError);
    EXPECT_NE(err.str().find("cannot write the output"), std::string::npos);

    for (const Output output : {Output::DevFull, Output::Closed}) {
        const CliRun run = RunProgram({"rules"}, output);
        EXPECT_EQ(run.status, kOutputError) << static_cast<int>(output);
        EXPECT_NE(run.err.find("cannot write the output"), std::string::npos) << run.err;
    }
    // A command that prints nothing does not mind a closed output.
    TempFolder folder;
    const fs::path in2 = folder.Write("in.mp3", "abc");
    // With standard output closed, scramble still succeeds because it writes only the file. The
    // 3-byte input gives a 3-byte output.
    EXPECT_EQ(RunProgram({"scramble", in2.string(), (folder.path() / "out.sau").string()}, Output::Closed).status, 0);
    EXPECT_EQ(ReadBytes(folder.path() / "out.sau").size(), 3u);
}

TEST(CliOutput, LostOutputIsAFailureThatGivesItsReason)
{
    struct Case
    {
        Output output;
        std::vector<std::string> args;
        int reason;
    };
    // The message must end with the system's reason: strerror(ENOSPC) for /dev/full and
    // strerror(EPIPE) for a pipe without a reader. This holds both for a listing and for a match.
    const Case cases[] = {
        {Output::DevFull, {"rules"}, ENOSPC},
        {Output::ClosedPipe, {"rules"}, EPIPE},
        {Output::DevFull, {"match", "--rule", "+ an / a / the +++", "A cat."}, ENOSPC},
        {Output::ClosedPipe, {"match", "--rule", "+ an / a / the +++", "A cat."}, EPIPE},
    };
    for (const Case& c : cases) {
        const CliRun run = RunProgram(c.args, c.output);
        EXPECT_EQ(run.status, kOutputError) << c.args.front() << " " << static_cast<int>(c.output);
        EXPECT_NE(run.err.find(std::string("cannot write the output: ") + std::strerror(c.reason)), std::string::npos)
            << run.err;
    }
}

} // namespace
