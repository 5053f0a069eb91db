// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ChildProcess.h"
#include "Cli.h"
#include "CliRunning.h"
#include "HeldDatabase.h"
#include "TempFolder.h"
#include "analysis/ParseCache.h"
#include "library/Library.h"

using lectoria::test::Cli;
using lectoria::test::CliRun;

namespace {

TEST(CliAnalyse, PrintsSourceTopicAndWordsPerFinding)
{
    // Each finding is printed as its source, a tab, the topic, a tab and the words. --by limits
    // the output to one source, in either the "--by X" or the "--by=X" form. Without --by, both
    // sources report.
    const CliRun parser = Cli({"analyse", "--by", "parser", "The work has been done."});
    EXPECT_EQ(parser.status, 0);
    EXPECT_EQ(parser.out, "parser\t时态+现在完成时\thas been done\nparser\t语态+现在完成时被动语态\thas been done\n");

    const CliRun rules = Cli({"analyse", "--by=rules", "There is a book on the table."});
    EXPECT_EQ(rules.status, 0);
    EXPECT_NE(rules.out.find("rules\t句型+There be\t"), std::string::npos);
    EXPECT_EQ(rules.out.find("parser\t"), std::string::npos);

    const CliRun both = Cli({"analyse", "There is a book on the table."});
    EXPECT_NE(both.out.find("parser\t句型+There be\tthere is\n"), std::string::npos);
    EXPECT_NE(both.out.find("rules\t句型+There be\t"), std::string::npos);
}

TEST(CliAnalyse, OneBlockPerInputLineEvenWhenEmpty)
{
    // Of the three lines, the middle one is empty once "\r" is dropped. Blocks are joined by one
    // newline, so the first block's "\n" is followed by a separator, the empty block and another
    // separator, which makes the three newlines in a row.
    const CliRun run = Cli({"analyse", "--by", "parser"}, "He can swim.\n\r\nI have finished my homework.\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "parser\t情态动词+一般情态动词\tcan\n\n\nparser\t时态+现在完成时\thave finished\n");
}

TEST(CliAnalyse, AnUnparsableSentenceFallsBackToTheRules)
{
    // When the parser finds no reading, a "no reading" notice goes to stderr and the rules
    // findings are printed instead. The status is still 0.
    const CliRun run = Cli({"analyse", "--by", "parser", "the of and the to of there is."});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("no reading"), std::string::npos);
    EXPECT_EQ(run.out.find("parser\t"), std::string::npos);
    EXPECT_NE(run.out.find("rules\t"), std::string::npos);
}

TEST(CliAnalyse, BadArgumentsAreUsageErrors)
{
    // The cases are an unknown source, --by with no value, two sentences and an unknown option.
    // Each gives status 2 with a message and no output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"analyse", "--by", "grammar", "x"}, {"analyse", "--by"}, {"analyse", "a", "b"}, {"analyse", "--fast"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(run.err.empty());
    }
}

// Runs the command-line program itself with its data folder under `dataHome`; its output and its
// messages go to files in `scratch`, which is also its working folder when `inScratch` says so.
CliRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& dataHome,
                  const std::filesystem::path& scratch, bool inScratch = false)
{
    // Runs the built program as a child process with XDG_DATA_HOME set. Its output files go under
    // scratch/run, and an empty working-folder string is passed unless inScratch is set.
    lectoria::test::ChildProcess child(LECTORIA_CLI_PROGRAM, args, (scratch / "run").string(),
                                       {{"XDG_DATA_HOME", dataHome.string()}},
                                       inScratch ? scratch.string() : std::string());
    const lectoria::test::ChildProcess::End end = child.Wait(600);
    EXPECT_FALSE(end.timedOut);
    // A child ended by a signal is reported as 128 plus the signal number.
    return CliRun{end.exitCode >= 0 ? end.exitCode : 128 + end.signal, end.out, end.err};
}

TEST(CliSearchByParser, AParseCacheAnotherProgramHoldsIsPassedByAndNamedOnce)
{
    lectoria::test::TempFolder folder;
    const std::string book = lectoria::library::BookNames().front();
    for (int lesson = 1; lesson <= 3; ++lesson) {
        const std::string name = "lib/" + book + "/Lesson 00" + std::to_string(lesson) + " Homework/";
        folder.Write(name + "01 I have finished my homework..sau");
        folder.Write(name + "02 She finished her work..sau");
        folder.Write(name + "03 The work has been done..sau");
    }
    const std::vector<std::string> search = {"search",          "--root", (folder.path() / "lib").string(),
                                             "--books",         book,     "--topic",
                                             "时态+现在完成时", "--by",   "parser"};
    // The cache is created at Lectoria/parses.sqlite under the data home given to the program. The
    // notice checked below names this same path.
    const std::filesystem::path cache = folder.path() / "data" / "Lectoria" / "parses.sqlite";
    std::filesystem::create_directories(cache.parent_path());

    for (const auto hold :
         {lectoria::test::HeldDatabase::Hold::Writing, lectoria::test::HeldDatabase::Hold::Exclusive}) {
        // Removing the cache gives each hold round a fresh file, so the exclusive round does not
        // start with entries filled by the writing round's free run.
        std::filesystem::remove(cache);
        lectoria::test::HeldDatabase other(cache.string(), hold);
        ASSERT_TRUE(other.held());
        const CliRun held = RunProgram(search, folder.path() / "data", folder.path());
        // The database is released before the checks, so the following run finds the cache free.
        other.Release();
        EXPECT_EQ(held.status, 0) << held.err;
        const std::string notice = "lectoria-cli: the parse cache '" + cache.string() + "' is held by another program";
        EXPECT_NE(held.err.find(notice), std::string::npos) << held.err;
        // The first and the last occurrence of the notice must be at the same place, so it was
        // printed only once.
        EXPECT_EQ(held.err.find(notice), held.err.rfind(notice)) << "said once: " << held.err;

        const CliRun free = RunProgram(search, folder.path() / "data", folder.path());
        EXPECT_EQ(free.status, 0) << free.err;
        EXPECT_EQ(free.err, "");
        // A run that could not use the cache must list the same sentences as a run that could.
        EXPECT_EQ(held.out, free.out) << "the same sentences with or without the cache";
        EXPECT_NE(free.out.find("The work has been done."), std::string::npos) << free.out;
    }
}

// A library named by a relative --root is the same library: its sentences are found in the parse
// cache that a search by its absolute path filled, and no second entry is made for any of them.
// (One kept entry is changed behind the program's back, so that only a search answered from the
// cache lists that sentence.)
TEST(CliSearchByParser, ARelativeRootSharesTheCacheOfTheAbsoluteOne)
{
    // Two lessons of three sentences give six sentence files.
    lectoria::test::TempFolder folder;
    const std::string book = lectoria::library::BookNames().front();
    for (int lesson = 1; lesson <= 2; ++lesson) {
        const std::string name = "lib/" + book + "/Lesson 00" + std::to_string(lesson) + " Homework/";
        folder.Write(name + "01 I have finished my homework..sau");
        folder.Write(name + "02 She finished her work..sau");
        folder.Write(name + "03 The work has been done..sau");
    }
    const auto search = [&book](const std::string& root) {
        return std::vector<std::string>{"search",  "--root",          root,   "--books", book,
                                        "--topic", "时态+现在完成时", "--by", "parser"};
    };
    const std::filesystem::path cache = folder.path() / "data" / "Lectoria" / "parses.sqlite";
    // Returns the number of cache entries, or -1 when the cache cannot be opened.
    const auto entries = [&cache] {
        std::string error;
        const std::unique_ptr<lectoria::analysis::ParseCache> opened =
            lectoria::analysis::ParseCache::Open(cache.string(), error);
        return opened ? opened->Size() : -1;
    };

    // The run with an absolute root must list the passive sentence but not "She finished her
    // work.", and it must leave one cache entry per file, six in all.
    const CliRun absolute = RunProgram(search((folder.path() / "lib").string()), folder.path() / "data", folder.path());
    ASSERT_EQ(absolute.status, 0) << absolute.err;
    EXPECT_NE(absolute.out.find("The work has been done."), std::string::npos) << absolute.out;
    EXPECT_EQ(absolute.out.find("She finished her work."), std::string::npos) << absolute.out;
    EXPECT_EQ(entries(), 6);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(cache.c_str(), &db), SQLITE_OK);
    // Rewrites the stored findings of lesson one's "She finished her work." so that only a search
    // answered from the cache lists it. The leading '%' in the pattern matches whatever root
    // prefix the stored path has, and exactly one row must change.
    const int changed = sqlite3_exec(db,
                                     "UPDATE parses SET findings = '时态+现在完成时\tfinished\n' "
                                     "WHERE file LIKE '%Lesson 001 Homework/02 She finished her work..sau'",
                                     nullptr, nullptr, nullptr);
    const int rows = sqlite3_changes(db);
    sqlite3_close(db);
    ASSERT_EQ(changed, SQLITE_OK);
    ASSERT_EQ(rows, 1);

    // Three spellings of the same relative root are tried, each run from the scratch folder that
    // holds lib. Lesson one's changed sentence must appear, lesson two's unchanged copy must not,
    // and the count must stay at six, so no entries were added under a relative path.
    for (const char* root : {"lib", "./lib/", "lib/../lib"}) {
        SCOPED_TRACE(root);
        const CliRun relative = RunProgram(search(root), folder.path() / "data", folder.path(), true);
        EXPECT_EQ(relative.status, 0) << relative.err;
        EXPECT_NE(relative.out.find("Lesson 001 Homework\\02 She finished her work."), std::string::npos)
            << "answered from the cache: " << relative.out;
        EXPECT_EQ(relative.out.find("Lesson 002 Homework\\02 She finished her work."), std::string::npos);
        EXPECT_NE(relative.out.find("Lesson 002 Homework\\03 The work has been done."), std::string::npos);
        EXPECT_EQ(entries(), 6) << "one entry per sentence file";
    }
}

} // namespace
