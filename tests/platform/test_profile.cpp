// SPDX-License-Identifier: GPL-3.0-or-later
#include "QSettingsProfile.h"

#include <random>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include "TempFolder.h"

using lectoria::platform::QSettingsProfile;
using lectoria::test::TempFolder;

namespace {

TEST(QSettingsProfile, ReadsWritesAndSurvivesARestart)
{
    TempFolder folder;
    const QString ini = QString::fromStdString((folder.path() / "profile.ini").string());
    {
        QSettingsProfile profile(ini);
        // A profile file that does not exist yet gives back the defaults passed in.
        EXPECT_EQ(profile.ReadInt("nDuration", 4), 4);
        EXPECT_EQ(profile.ReadString("strSubjectGrammar", "所有+所有+所有"), "所有+所有+所有");
        profile.WriteInt("nDuration", 21);
        profile.WriteString("strSubjectGrammar", "时态+现在完成时");
        EXPECT_TRUE(profile.Flush());
    }
    // The first profile was destroyed when its inner scope closed, so these values can only come
    // from what Flush wrote to the file.
    QSettingsProfile again(ini);
    EXPECT_EQ(again.ReadInt("nDuration", 4), 21);
    EXPECT_EQ(again.ReadString("strSubjectGrammar", ""), "时态+现在完成时");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[kelvaro]"));
}

TEST(QSettingsProfile, NonNumbersGiveTheDefaultAndHugeNumbersDoNotOverflow)
{
    TempFolder folder;
    // The file holds a non-number, a value beyond int range, a negative number, and a key starting
    // with a digit whose value has a leading space.
    const std::filesystem::path ini = folder.Write(
        "profile.ini", "[kelvaro]\nnRepeatPlayNum=abc\nnDuration=99999999999999\nnNowPlayNum=-12\n5Red= 7\n");
    QSettingsProfile profile(QString::fromStdString(ini.string()));
    EXPECT_EQ(profile.ReadInt("nRepeatPlayNum", 1), 1);
    // 99999999999999 does not fit in an int and is expected to clamp to INT_MAX rather than wrap.
    EXPECT_EQ(profile.ReadInt("nDuration", 0), INT_MAX);
    EXPECT_EQ(profile.ReadInt("nNowPlayNum", 1), -12);
    // " 7" is expected to read as 7.
    EXPECT_EQ(profile.ReadInt("5Red", 238), 7);
}

// Seeded mt19937, so each damaged file has the same bytes on every run; only the low 8 bits of
// each draw are kept.
std::string RandomBytes(unsigned seed, std::size_t size)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

TEST(QSettingsProfile, AProfileThatHeldNoIniTextIsWrittenAnewAndSaidSaved)
{
    // Random bytes of three sizes, a string whose length of 10 is given so its embedded NULs are
    // kept, and an unclosed section header followed by bytes that are not valid UTF-8.
    const std::string damaged[] = {
        RandomBytes(1, 4096), RandomBytes(2, 300), RandomBytes(3, 65536),
        std::string("\0\0\0\xff\xfe[kel", 10), "[kelvaro\nnDuration=3\n\xc3\x28\x00=\n",
    };
    for (const std::string& bytes : damaged) {
        TempFolder folder;
        const std::filesystem::path ini = folder.Write("profile.ini", bytes);
        {
            QSettingsProfile profile(QString::fromStdString(ini.string()));
            profile.WriteInt("nDuration", 21);
            profile.WriteString("strSubjectGrammar", "时态+现在完成时");
            EXPECT_TRUE(profile.Flush()) << bytes.size();
            // A second write and Flush must also succeed once the damaged file has been rewritten.
            profile.WriteInt("nDuration", 22);
            EXPECT_TRUE(profile.Flush()) << "a second save " << bytes.size();
        }
        QSettingsProfile again(QString::fromStdString(ini.string()));
        EXPECT_EQ(again.ReadInt("nDuration", 4), 22);
        EXPECT_EQ(again.ReadString("strSubjectGrammar", ""), "时态+现在完成时");
    }
}

TEST(QSettingsProfile, AProfileThatHeldNoIniTextAndCannotBeWrittenIsNotSaidSaved)
{
    TempFolder folder;
    const std::filesystem::path mounted = folder.path() / "config";
    std::filesystem::create_directories(mounted);
    // The 64k tmpfs can be remounted read-only later, after the damaged profile has been written
    // into it.
    if (::geteuid() != 0 || ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a read-only file system can only be mounted by root";
    }
    const std::filesystem::path ini = folder.Write("config/profile.ini", RandomBytes(4, 4096));
    // Remounting read-only after the write leaves Flush unable to replace the damaged file.
    const bool readOnly = ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    bool saved = true;
    {
        QSettingsProfile profile(QString::fromStdString(ini.string()));
        profile.WriteInt("nDuration", 21);
        saved = profile.Flush();
    }
    ::umount(mounted.c_str());
    // Checked only after unmounting, since a failing ASSERT returns at once and would leave the
    // mount behind.
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(saved);
}

} // namespace
