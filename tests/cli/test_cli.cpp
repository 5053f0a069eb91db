// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"
#include "CliRunning.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "ScopedVariable.h"
#include "TempFolder.h"
#include "library/WordTimings.h"

using lectoria::cli::kUsageError;
using lectoria::cli::RunCli;
using lectoria::test::ReadBytes;
using lectoria::test::ScopedVariable;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

using lectoria::test::Cli;
using lectoria::test::CliRun;

namespace {

// The sentence is split into tokens, and each token is printed with spaces around it. Contractions
// and o'clock stay whole, while the comma and '?' become tokens of their own. So "o'clock,"
// becomes " o'clock , ", and the line ends with the '?' token and two spaces.
TEST(CliNormalize, PrintsTheTokenTextExactly)
{
    const CliRun run = Cli({"normalize", "it's five o'clock, isn't it?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, " it's five o'clock ,  isn't it ?  \n");
}

// Input is read line by line, and the "\r" of a "\r\n" ending is dropped. An empty input line
// still gives an output line of two spaces, so the three input lines give three output lines.
TEST(CliNormalize, ReadsOneSentencePerInputLine)
{
    const CliRun run = Cli({"normalize"}, "Yes?\r\nno.\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, " Yes ?  \n no .  \n  \n");
}

// The output is the verdict, a tab, then each matched word followed by '/'. The sentence is
// lower-cased first, so "An apple." matches the " an " alternative. --rule works both as a
// separate argument and in the --rule=value form, and without a sentence argument each stdin line
// gets its own verdict.
TEST(CliMatch, LowerCasesAndPrintsVerdictAndMatchedWords)
{
    EXPECT_EQ(Cli({"match", "--rule", "$+0/1/2/3/4/5/6/7/8/9+lesson ++", "It costs $5."}).out, "true\t$/5/\n");
    EXPECT_EQ(Cli({"match", "--rule=+ an / a / the +++", "Banana."}).out, "false\t\n");
    const CliRun lines = Cli({"match", "--rule", "+ an / a / the +++"}, "An apple.\nBanana.\n");
    EXPECT_EQ(lines.status, 0);
    EXPECT_EQ(lines.out, "true\t an /\nfalse\t\n");
}

// Each rule must give the usage error status and nothing on stdout. The stderr message must quote
// the rule and name the offending character or the field count. "a+b+c+d+e+" has six fields, the
// last one empty.
TEST(CliMatch, ARuleThatCannotBeMeantIsABadArgumentNamingTheProblem)
{
    const struct
    {
        std::string rule;
        std::string named; // part of the message
    } cases[] = {
        {"((((+++///", "'('"},
        {"a+b+c+d+e+f", "at most five"},
        {" the +[abc]+++", "'['"},
        {"+++ *ing +", "'*'"},
        {"a|b+++", "'|'"},
        {"a+b+c+d+e+", "this one has 6"},
        {"a)b++++", "')'"},
        {"+++ x {2} +", "'{'"},
        {"++++ \\d", "'\\'"},
        {"((((+++///+a+b", "at most five"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli({"match", "--rule", c.rule, "The cat sat."});
        EXPECT_EQ(run.status, kUsageError) << c.rule;
        EXPECT_EQ(run.out, "") << c.rule;
        EXPECT_NE(run.err.find("lectoria-cli: bad rule '" + c.rule + "': "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
}

TEST(CliMatch, EveryRuleTheRulesCommandPrintsIsAccepted)
{
    const CliRun rules = Cli({"rules"});
    ASSERT_EQ(rules.status, 0);
    std::istringstream lines(rules.out);
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        // Each rules line is a name, a tab and the rule; only the part after the first tab is
        // passed to match. A line with no tab gives npos + 1, which wraps to 0, so the whole line
        // is used.
        const std::string rule = line.substr(line.find('\t') + 1);
        const CliRun run = Cli({"match", "--rule", rule, "The cat sat."});
        ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The files are written out of order, and the listing must sort them by their leading number. The
// '^' in a file name is shown as '?' and ".sau" is removed, so "01 Hello..sau" is listed as "01
// Hello.". The folder is given with a trailing slash.
TEST(CliLesson, ListsTitlesInReadingOrder)
{
    TempFolder folder;
    folder.Write("Lesson 001 A/02 Is it yours^.sau");
    folder.Write("Lesson 001 A/01 Hello..sau");
    const CliRun run = Cli({"lesson", (folder.path() / "Lesson 001 A").string() + "/"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "01 Hello.\n02 Is it yours?\n");
}

TEST(CliScramble, WritesTheXorOfTheInput)
{
    TempFolder folder;
    const fs::path in = folder.Write("in.mp3", std::string("\x00\xa6\xff", 3));
    const fs::path out = folder.path() / "out.sau";
    // Three bytes in give three bytes out, compared against fixed expected bytes, so any change to
    // how scramble transforms bytes shows up here.
    EXPECT_EQ(Cli({"scramble", in.string(), out.string()}).status, 0);
    EXPECT_EQ(ReadBytes(out), std::string("\xa6\x00\x59", 3));
}

TEST(CliHelp, DescribesEveryCommand)
{
    const CliRun run = Cli({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* command : {"normalize", "match --rule", "lesson", "scramble"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
}

TEST(CliErrors, BadArgumentsAndUnreadableFilesExitWithStatusTwo)
{
    TempFolder folder;
    const std::string missing = (folder.path() / "missing").string();
    // Each case must give the usage error status, a message on stderr and nothing on stdout. The
    // cases are no arguments, an unknown command, match without --rule, --rule with no value, an
    // unknown option, normalize with two sentences, lesson with no folder or a missing one, and
    // scramble with a missing input or only one path.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"match", "sentence"},
        {"match", "--rule"},
        {"match", "--bogus", "x", "y"},
        {"normalize", "one", "two"},
        {"lesson"},
        {"lesson", missing},
        {"scramble", missing, (folder.path() / "out").string()},
        {"scramble", "only-one"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, kUsageError) << testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << testing::PrintToString(args);
        EXPECT_TRUE(run.out.empty()) << testing::PrintToString(args);
    }
}

// A library of two books; the search lists them in the order --books names them.
class CliSearch : public testing::Test
{
protected:
    CliSearch()
    {
        // The sentences are written out of lesson and number order, so the tests below show that
        // the search sorts them itself.
        m_root.Write("New Concept English Book 1/Lesson 002 Dogs/01 An old dog^.sau");
        m_root.Write("New Concept English Book 1/Lesson 001 Cats/02 A cat and a dog..sau");
        m_root.Write("New Concept English Book 1/Lesson 001 Cats/01 The cat sat..sau");
        m_root.Write("Some English Songs/Lesson 001 Songs/01 Sing, cat!.sau");
    }
    // Puts "search --root <root>" in front of the given options.
    CliRun Search(std::vector<std::string> options) const
    {
        options.insert(options.begin(), {"search", "--root", m_root.path().string()});
        return Cli(options);
    }

    TempFolder m_root;
};

TEST_F(CliSearch, PrintsOneItemPerLineInSearchOrder)
{
    // The songs book comes first because --books names it first. Within a book, lessons and then
    // sentence numbers set the order. Each item is the book, lesson and title joined by
    // backslashes.
    const CliRun all = Search({"--books", "Some English Songs/New Concept English Book 1"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "Some English Songs\\Lesson 001 Songs\\01 Sing, cat!\n"
                       "New Concept English Book 1\\Lesson 001 Cats\\01 The cat sat.\n"
                       "New Concept English Book 1\\Lesson 001 Cats\\02 A cat and a dog.\n"
                       "New Concept English Book 1\\Lesson 002 Dogs\\01 An old dog?\n");
    EXPECT_EQ(Search({"--books", "New Concept English Book 1", "--topic", "冠词+an"}).out,
              "New Concept English Book 1\\Lesson 002 Dogs\\01 An old dog?\n");
    // The "CAT" filter matches "cat", so --all ignores case. --any takes '/'-separated
    // alternatives, and the sentence must also contain one of them, so only the cat-and-dog
    // sentence is listed.
    EXPECT_EQ(Search({"--books=New Concept English Book 1", "--all", "CAT", "--any", "bird/dog"}).out,
              "New Concept English Book 1\\Lesson 001 Cats\\02 A cat and a dog.\n");
}

TEST_F(CliSearch, HighlightsFollowATab)
{
    // With --highlights, each item is followed by a tab and its '/'-separated highlight list.
    const CliRun run = Search({"--books", "Some English Songs", "--highlights", "--all", "Cat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Some English Songs\\Lesson 001 Songs\\01 Sing, cat!\tCat /Cat./Cat,/Cat'/Cat!/Cat?\n");
}

TEST_F(CliSearch, BothEnginesListTheSameSentences)
{
    // Each topic is searched once with the plain engine and once with the fast one, and the
    // printed output, highlights included, must be identical. An unknown engine name is a usage
    // error.
    for (const char* topic : {"冠词+所有", "冠词+the原音音标", "名词+所有", "所有+所有+所有"}) {
        const std::vector<std::string> query = {"--books", "New Concept English Book 1/Some English Songs", "--topic",
                                                topic, "--highlights"};
        std::vector<std::string> plain = query;
        plain.insert(plain.end(), {"--engine", "plain"});
        std::vector<std::string> fast = query;
        fast.insert(fast.end(), {"--engine", "fast"});
        EXPECT_EQ(Search(plain).out, Search(fast).out) << topic;
    }
    EXPECT_EQ(Search({"--books", "Some English Songs", "--engine", "quick"}).status, kUsageError);
}

TEST_F(CliSearch, MissingBooksOrRootExitWithStatusTwo)
{
    // Without --root the learner's own library is meant; here there is none.
    TempFolder noData("data");
    // XDG_DATA_HOME points at an empty folder, so there is no own library to fall back on.
    const ScopedVariable dataHome("XDG_DATA_HOME", noData.path().string());
    const std::string missing = (m_root.path() / "missing").string();
    // The cases are no --books, an empty --books, no --root with no own library, a root that does
    // not exist, and a stray extra argument.
    const std::vector<std::vector<std::string>> cases = {
        {"search", "--root", m_root.path().string()},
        {"search", "--root", m_root.path().string(), "--books", ""},
        {"search", "--books", "Some English Songs"},
        {"search", "--root", missing, "--books", "Some English Songs"},
        {"search", "--root", m_root.path().string(), "--books", "Some English Songs", "stray"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, kUsageError) << testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << testing::PrintToString(args);
        EXPECT_TRUE(run.out.empty()) << testing::PrintToString(args);
    }
    // The help text must show --root as optional for search.
    EXPECT_NE(Cli({"--help"}).out.find("search [--root ROOT] --books"), std::string::npos);
}

TEST_F(CliSearch, WithoutARootTheLearnersOwnLibraryIsUsed)
{
    TempFolder data("data");
    // The own library is a symbolic link at Lectoria/library under the data home, pointing at the
    // test root.
    fs::create_directories(data.path() / "Lectoria");
    fs::create_directory_symlink(m_root.path(), data.path() / "Lectoria" / "library");
    const ScopedVariable dataHome("XDG_DATA_HOME", data.path().string());
    const std::vector<std::vector<std::string>> cases = {
        {"search", "--books", "New Concept English Book 1", "--all", "cat"},
        {"search", "--books", "Some English Songs/New Concept English Book 1", "--topic", "冠词+所有", "--highlights"},
        {"census", "--books", "Some English Songs"},
    };
    // Each command is run once as given and once with "--root <root>" inserted after the command
    // name. Both runs must print the same non-empty output.
    for (const std::vector<std::string>& args : cases) {
        std::vector<std::string> rooted = args;
        rooted.insert(rooted.begin() + 1, {"--root", m_root.path().string()});
        const CliRun own = Cli(args);
        const CliRun given = Cli(rooted);
        EXPECT_EQ(own.status, 0) << testing::PrintToString(args) << own.err;
        EXPECT_FALSE(own.out.empty()) << testing::PrintToString(args);
        EXPECT_EQ(own.out, given.out) << testing::PrintToString(args);
    }
}

TEST(CliDefaultLibrary, AMissingOwnLibrarySaysWhereItWasLookedFor)
{
    TempFolder data;
    const ScopedVariable dataHome("XDG_DATA_HOME", data.path().string());
    const std::string own = (data.path() / "Lectoria" / "library").string();
    for (const char* command : {"search", "census"}) {
        const CliRun run = Cli({command, "--books", "Some English Songs"});
        EXPECT_EQ(run.status, kUsageError) << command;
        // The message must name the path it looked at under XDG_DATA_HOME, and that folder must
        // still not exist after both commands.
        EXPECT_NE(run.err.find("cannot read library root '" + own + "' (the learner's own library"), std::string::npos)
            << command << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << command;
    }
    EXPECT_FALSE(fs::exists(own)) << "looking is not making";
}

TEST(CliHelp, EveryCommandAnswersHelpWithItsOwnUsage)
{
    const CliRun whole = Cli({"--help"});
    for (const char* command : {"normalize", "match", "rules", "rule", "wordlist", "lesson", "search", "census",
                                "analyse", "scramble", "stretch", "import", "define", "words"}) {
        // The newline, two spaces and trailing space make the command match only as its own usage
        // line. So "\n  rule " does not match inside "\n  rules ".
        const std::string usageLine = std::string("\n  ") + command + " ";
        // There are four ways to ask each command for help, the last with --help after other
        // options. Each must exit 0 with nothing on stderr, and its output must start with
        // "Usage:", contain the usage line and mention the exit status.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {command, "--help"}, {command, "-h"}, {"help", command}, {command, "--books", "x", "--help"}}) {
            const CliRun run = Cli(args);
            const std::string shown = testing::PrintToString(args);
            EXPECT_EQ(run.status, 0) << shown << run.err;
            EXPECT_EQ(run.err, "") << shown;
            EXPECT_EQ(run.out.rfind("Usage:", 0), 0u) << shown << run.out;
            EXPECT_NE(run.out.find(usageLine), std::string::npos) << shown << run.out;
            EXPECT_NE(run.out.find("Exit status"), std::string::npos) << shown;
            // Only this command's part: the whole text is longer.
            EXPECT_LT(run.out.size(), whole.out.size()) << shown;
        }
    }
    // "help" on its own prints the whole text, and help for an unknown command is a usage error.
    EXPECT_EQ(Cli({"help", "nosuch"}).status, kUsageError);
    EXPECT_EQ(Cli({"help"}).out, whole.out);
}

TEST(CliWords, PrintsEachTimedWordOfTheLessonInReadingOrder)
{
    TempFolder root;
    const fs::path lesson = root.path() / "Own" / "Lesson 001 Morning";
    // The file names' numbers are 10, 2, 1 and 3, and the timing records list them in yet another
    // order. The sizes in the records match the sizes of the written files. Sentence 3 has no
    // record and prints nothing.
    root.Write("Own/Lesson 001 Morning/10 Bye now.sau", std::string(12, 'c'));
    root.Write("Own/Lesson 001 Morning/2 Don't shout^.sau", std::string(20, 'b'));
    root.Write("Own/Lesson 001 Morning/1 Good morning, Ming.sau", std::string(30, 'a'));
    root.Write("Own/Lesson 001 Morning/3 Untimed.sau", std::string(5, 'd'));
    root.Write("Own/Lesson 001 Morning/" + std::string(lectoria::library::kWordTimingsFileName),
               lectoria::library::FormatWordTimings({
                   {"10 Bye now.sau", 12, {{"Bye", 0, 200}, {"now", 200, 480}}},
                   {"1 Good morning, Ming.sau", 30, {{"Good", 40, 300}, {"morning", 300, 700}, {"Ming", 760, 1100}}},
                   {"2 Don't shout^.sau", 20, {{"Don't", 10, 330}, {"shout", 330, 800}}},
               }));
    const CliRun run = Cli({"words", lesson.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each line is the sentence number, the word, its start and its end. The order is numeric by
    // sentence (1, 2, 10), then by word within each sentence.
    EXPECT_EQ(run.out, "1\tGood\t40\t300\n1\tmorning\t300\t700\n1\tMing\t760\t1100\n"
                       "2\tDon't\t10\t330\n2\tshout\t330\t800\n"
                       "10\tBye\t0\t200\n10\tnow\t200\t480\n");

    // A lesson without timings has nothing to print; what is not a lesson is an error.
    root.Write("Own/Lesson 002 Plain/01 Hello.sau", "x");
    const CliRun plain = Cli({"words", (root.path() / "Own" / "Lesson 002 Plain").string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    root.Write("Own/Notes/01 Hello.sau", "x");
    fs::create_directories(root.path() / "Own" / "Lesson 003 Empty");
    // The cases that are not lessons are the book folder itself, a folder not named as a lesson,
    // an empty lesson folder and a missing path. Each gives a usage error, as does words with no
    // path at all.
    for (const fs::path& notLesson : {root.path() / "Own", root.path() / "Own" / "Notes",
                                      root.path() / "Own" / "Lesson 003 Empty", root.path() / "missing"}) {
        const CliRun run2 = Cli({"words", notLesson.string()});
        EXPECT_EQ(run2.status, kUsageError) << notLesson;
        EXPECT_FALSE(run2.err.empty()) << notLesson;
        EXPECT_EQ(run2.out, "") << notLesson;
    }
    EXPECT_EQ(Cli({"words"}).status, kUsageError);
}

} // namespace
