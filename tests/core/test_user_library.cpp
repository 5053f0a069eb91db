// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the demo lessons into a user's library: what is missing arrives whole, what the user
// has stays theirs, and a file that cannot be written is reported without leaving half of it.
#include "library/UserLibrary.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "library/Library.h"

using namespace lectoria::library;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Converting kDefaultLesson to a native relative path lets it be joined with "demo" and the user
// folder through operator/.
const fs::path kLesson = NativeRelativePath(kDefaultLesson);

// Each test gets a fresh TempFolder whose demo tree holds three files. Two of them, a 4096-byte
// sentence file and a text file, sit in the lesson folder, and marks.txt sits at the demo root.
class CopyMissingFilesTest : public testing::Test
{
protected:
    CopyMissingFilesTest()
    {
        m_folder.Write("demo" / kLesson / "01 Excuse me!.sau", std::string(4096, 'a'));
        m_folder.Write("demo" / kLesson / "New Concept English Book 1 Lesson001.txt", "(1)demo\r\n");
        m_folder.Write("demo/marks.txt", "marks");
    }
    std::string Demo() const { return (m_folder.path() / "demo").string(); }
    // User() ends in '/', and neither "user" nor "library" exists until a test or CopyMissingFiles
    // creates it.
    std::string User() const { return (m_folder.path() / "user" / "library").string() + "/"; }

    TempFolder m_folder;
};

TEST_F(CopyMissingFilesTest, ANewLibraryGetsEveryFileAndFolder)
{
    const CopyReport report = CopyMissingFiles(Demo(), User());
    EXPECT_TRUE(report.ok());
    // copied counts files only: three, even though the lesson folder is created as well.
    EXPECT_EQ(report.copied, 3);
    EXPECT_EQ(ReadBytes(fs::path(User()) / kLesson / "01 Excuse me!.sau"), std::string(4096, 'a'));
    EXPECT_EQ(ReadBytes(fs::path(User()) / "marks.txt"), "marks");
    // No entry may begin with ".lectoria-copy-", the prefix these tests treat as a copy that was
    // left unfinished.
    for (const auto& entry : fs::recursive_directory_iterator(User())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".lectoria-copy-", 0), std::string::npos) << entry.path();
    }
}

TEST_F(CopyMissingFilesTest, TheUsersOwnFilesStayAsTheyAre)
{
    m_folder.Write(fs::path("user/library") / kLesson / "New Concept English Book 1 Lesson001.txt", "(1)mine\r\n");
    const CopyReport report = CopyMissingFiles(Demo(), User());
    EXPECT_TRUE(report.ok());
    // One of the three files already exists, so only two are copied and the user's text stays byte
    // for byte.
    EXPECT_EQ(report.copied, 2);
    EXPECT_EQ(ReadBytes(fs::path(User()) / kLesson / "New Concept English Book 1 Lesson001.txt"), "(1)mine\r\n");
    EXPECT_EQ(CopyMissingFiles(Demo(), User()).copied, 0) << "a second run finds nothing missing";
}

TEST_F(CopyMissingFilesTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    {
        // Like a disk that fills up after 1000 bytes: the sentence file does not fit.
        const lectoria::test::FileSizeLimit limit(1000);
        // Without an active limit the copy would succeed and the checks below would prove nothing,
        // so the test stops.
        ASSERT_TRUE(limit.active());
        const CopyReport report = CopyMissingFiles(Demo(), User());
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_NE(report.failures.front().find("01 Excuse me!.sau"), std::string::npos) << report.failures.front();
        // Only the 4096-byte file exceeds the limit; the two smaller files still count as copied.
        EXPECT_EQ(report.copied, 2);
    }
    // The limit has ended with its scope, so the rerun below has room.
    const fs::path lesson = fs::path(User()) / kLesson;
    EXPECT_FALSE(fs::exists(lesson / "01 Excuse me!.sau"));
    EXPECT_FALSE(fs::exists(lesson / ".lectoria-copy-01 Excuse me!.sau"));
    // Once there is room, the next start completes it.
    EXPECT_EQ(CopyMissingFiles(Demo(), User()).copied, 1);
    EXPECT_EQ(ReadBytes(lesson / "01 Excuse me!.sau"), std::string(4096, 'a'));
}

TEST_F(CopyMissingFilesTest, AFullDiskIsToldOnceWithItsReason)
{
    // Far more sentence files than a 64 KiB file system holds, as a first start into a full home.
    for (int i = 0; i < 60; ++i) {
        // Sixty files of 4096 bytes make 245760 bytes, well beyond a 64 KiB tmpfs.
        m_folder.Write("demo" / kLesson / ("sentence " + std::to_string(i) + ".sau"), std::string(4096, 'b'));
    }
    const fs::path user = m_folder.path() / "user";
    fs::create_directories(user);
    // mount is tried only when running as root, because || short-circuits; the test is skipped if
    // mount fails.
    if (::geteuid() != 0 || ::mount("tmpfs", user.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a small file system can only be mounted by root";
    }
    const CopyReport report = CopyMissingFiles(Demo(), User());
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::recursive_directory_iterator(user)) {
        if (entry.path().filename().string().rfind(".lectoria-copy-", 0) == 0) {
            leftovers.push_back(entry.path().string());
        }
    }
    ::umount(user.c_str());
    // Many files do not fit, yet exactly one failure is expected.
    ASSERT_EQ(report.failures.size(), 1u) << testing::PrintToString(report.failures);
    const std::string& message = report.failures.front();
    EXPECT_NE(message.find(std::make_error_code(std::errc::no_space_on_device).message()), std::string::npos)
        << message;
    // The message text of a default std::error_code must not appear, so the reported reason is the
    // real error rather than an empty one.
    EXPECT_EQ(message.find(std::error_code().message()), std::string::npos) << message;
    EXPECT_GT(report.copied, 0);
    // The demo holds 63 files in all, 3 from the fixture plus 60 added here, so the copy must stop
    // partway.
    EXPECT_LT(report.copied, 63);
    EXPECT_TRUE(leftovers.empty()) << testing::PrintToString(leftovers);
}

TEST_F(CopyMissingFilesTest, AMissingDemoLibraryIsReported)
{
    const CopyReport report = CopyMissingFiles((m_folder.path() / "nothing").string(), User());
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.copied, 0);
}

// The user library must follow XDG_DATA_HOME; the variable is unset again afterwards so it does
// not reach later tests.
TEST(UserLibrary, FollowsTheDataHomeAndTheProgramsOwnFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(UserLibraryDirectory(), home.path().toStdString() + "/Lectoria/library/");
    qunsetenv("XDG_DATA_HOME");

    // The tests run from the build tree, which lays the demo out as an install does.
    int argc = 1;
    char name[] = "test_user_library";
    char* argv[] = {name, nullptr};
    // Qt requires argc and argv to stay valid for the whole life of the application object, so
    // both are locals declared before it.
    const QCoreApplication application(argc, argv);
    const std::string demo = DemoLibraryDirectory();
    ASSERT_FALSE(demo.empty());
    // Comparing canonical paths ignores symlinks and trailing separators.
    EXPECT_EQ(fs::canonical(demo), fs::canonical(LECTORIA_DEMO_ROOT));
}

} // namespace
