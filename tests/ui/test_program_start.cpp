// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's answers that need no display: asked for its usage or version over ssh or
// in a script, it must answer instead of aborting for want of a screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace {

using lectoria::test::ChildProcess;
using lectoria::test::TempFolder;

ChildProcess::End RunWithoutDisplay(const std::vector<std::string>& args, const TempFolder& folder)
{
    // No screen of any kind: the children of a desktop session would otherwise find one.
    const std::vector<ChildProcess::Variable> environment = {
        {"DISPLAY", std::nullopt},         {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt}, {"XDG_DATA_HOME", (folder.path() / "data").string()},
        {"HOME", folder.path().string()},  {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
    };
    ChildProcess child(LECTORIA_PROGRAM, args, (folder.path() / "run").string(), environment);
    return child.Wait(30);
}

TEST(ProgramStartTest, UsageAndVersionNeedNoDisplay)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {{"--help"}, {"用法：lectoria", "--library", "/data/Lectoria/library）", "lectoria-cli --help"}},
        {{"-h"}, {"用法：lectoria"}},
        {{"--library", "/somewhere", "--help"}, {"用法：lectoria"}},
        {{"--version"}, {"Lectoria " LECTORIA_VERSION_TEXT "\n"}},
        {{"-v"}, {"Lectoria " LECTORIA_VERSION_TEXT "\n"}},
    };
    for (const Case& one : cases) {
        TempFolder folder;
        const ChildProcess::End end = RunWithoutDisplay(one.args, folder);
        const std::string args = testing::PrintToString(one.args);
        EXPECT_FALSE(end.timedOut) << args;
        EXPECT_EQ(end.signal, 0) << args << ": " << end.err;
        EXPECT_EQ(end.exitCode, 0) << args << ": " << end.err;
        for (const std::string& text : one.said) {
            EXPECT_NE(end.out.find(text), std::string::npos) << args << " should say " << text << ":\n" << end.out;
        }
        // Nothing was made: answering is not starting.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "data")) << args;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "config")) << args;
    }
}

TEST(ProgramStartTest, WithoutADisplayTheWindowSaysWhyItCannotOpen)
{
    // "--library --help" names a library folder called "--help": the window is to start, and
    // without a display it says why it cannot, instead of aborting.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"--library", "--help"}}) {
        TempFolder folder;
        const ChildProcess::End end = RunWithoutDisplay(args, folder);
        const std::string shown = testing::PrintToString(args);
        EXPECT_FALSE(end.timedOut) << shown;
        EXPECT_EQ(end.signal, 0) << shown;
        EXPECT_EQ(end.exitCode, 1) << shown;
        EXPECT_EQ(end.out.find("用法：lectoria"), std::string::npos) << shown << end.out;
        EXPECT_NE(end.err.find("没有可用的图形界面"), std::string::npos) << shown << end.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "data")) << shown;
    }
}

} // namespace
