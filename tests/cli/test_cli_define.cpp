// SPDX-License-Identifier: GPL-3.0-or-later
// lectoria-cli define, run as its own process on the dictionary the build made from ECDICT.
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include "TempFolder.h"

namespace {

// Outcome of one run of the program: its exit code and all it wrote to standard output and
// standard error.
struct ProgramRun
{
    // Stays -1 when the process did not finish or did not exit normally, so a crash never matches
    // an expected status of 0, 1 or 2.
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the built program with "define" and then each word as its own argument, waits up to 60
// seconds, and reads both streams after it exits. A timeout records a test failure and returns the
// default run, with status -1 and empty text.
ProgramRun Define(const std::vector<std::string>& words)
{
    QStringList arguments{QStringLiteral("define")};
    for (const std::string& word : words) {
        arguments << QString::fromStdString(word);
    }
    QProcess process;
    process.start(QStringLiteral(LECTORIA_CLI_PROGRAM), arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "lectoria-cli did not finish";
        return {};
    }
    ProgramRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Splits a line at every tab and keeps empty fields: "a\t\tb\t" gives the four fields "a", "", "b"
// and "". A line with no tab gives one field.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // For the last field tab is npos, so substr takes the rest of the line.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// One word to look up and what its output line must hold: the exact headword, a piece of the
// meanings, and the exact exam tags.
struct FoundCase
{
    const char* word;
    const char* headword;
    const char* meaningPart; ///< a piece of the meanings
    const char* tags;
};

TEST(CliDefine, PrintsOneLineOfHeadwordIpaMeaningsAndExamLists)
{
    const FoundCase cases[] = {
        {"go", "go", "去", "中考 高考 雅思"},
        {"went", "go", "去", "中考 高考 雅思"},
        {"Tomatoes,", "tomato", "西红柿", "中考 高考 四级 六级 考研 托福"},
        {"children", "child", "孩子", "中考 高考 雅思"},
        {"station", "station", "车站", "中考 高考 雅思"},
        {"don’t", "don't", "not：", "中考 高考"},
        {"well-known", "well-known", "有名的", "四级 六级"},
    };
    for (const FoundCase& c : cases) {
        const ProgramRun run = Define({c.word});
        EXPECT_EQ(run.status, 0) << c.word << ": " << run.err;
        ASSERT_FALSE(run.out.empty()) << c.word;
        // The first newline must be the last byte, so the output is exactly one line that ends in
        // a newline.
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << c.word << ": one line, ended: " << run.out;
        // The trailing newline is cut before splitting, so the fourth field holds only the tags.
        const std::vector<std::string> fields = Fields(run.out.substr(0, run.out.size() - 1));
        ASSERT_EQ(fields.size(), 4U) << run.out;
        EXPECT_EQ(fields[0], c.headword);
        EXPECT_FALSE(fields[1].empty()) << c.word << ": every word here has an IPA";
        EXPECT_NE(fields[2].find(c.meaningPart), std::string::npos) << run.out;
        EXPECT_EQ(fields[3], c.tags) << c.word;
    }
    // The IPA as the dictionary writes it, in IPA letters.
    EXPECT_EQ(Fields(Define({"tomato"}).out)[1], "təˈmɑːtəu");
}

TEST(CliDefine, SaysANumberIsANumber)
{
    for (const char* number : {"1990", "3rd"}) {
        const ProgramRun run = Define({number});
        EXPECT_EQ(run.status, 0) << number;
        // A number prints itself as the headword, with empty IPA and tag fields around "数字":
        // "1990" gives the fields "1990", "", "数字" and "".
        EXPECT_EQ(run.out, std::string(number) + "\t\t数字\t\n");
    }
}

TEST(CliDefine, ExitsOneForAWordItDoesNotHaveAndTwoForNoWord)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
    };
    // Status 1 means a word the dictionary does not have. Status 2 means no usable word: an empty
    // string, only punctuation, no word at all, or more than one word.
    const Case cases[] = {
        {{"qwzxkv"}, 1}, {{"没有"}, 1}, {{""}, 2}, {{"..."}, 2}, {{}, 2}, {{"go", "away"}, 2},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Define(c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("lectoria-cli: "), std::string::npos) << run.err;
    }
}

TEST(CliDefine, SaysWhyADictionaryFileCannotBeUsed)
{
    lectoria::test::TempFolder folder;
    const std::string missing = (folder.path() / "missing.sqlite").string();
    // 8192 bytes of 'x' make a file that exists but is no usable dictionary, set beside a path
    // that does not exist.
    const std::string damaged = folder.Write("damaged.sqlite", std::string(8192, 'x')).string();
    for (const std::string& file : {missing, damaged}) {
        const ProgramRun run = Define({"go", "--dictionary", file});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    }
}

} // namespace
