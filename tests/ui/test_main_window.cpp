// SPDX-License-Identifier: GPL-3.0-or-later
#include "CParlivoDlg.h"

#include <filesystem>

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>

#include "CProgressCtrlStart.h"
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeMediaPlayer.h"
#include "QSettingsProfile.h"
#include "TempFolder.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder that holds the library under "program" and the profile
// file, plus a fake player that records how it was started and what it opened.
class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest()
    {
        // A small library of its own beside the "program", so the default lesson exists.
        for (const char* title : {"01 Excuse me!", "02 Yes^", "03 Is this your", "04 handbag^", "05 Thank you."}) {
            // Each sentence is an audio file named after its title plus ".sau", with placeholder
            // bytes; the window lists it by title without the extension, as row 0 "01 Excuse me!"
            // shows.
            m_folder.Write(fs::path("program") / library::NativeRelativePath(library::kDefaultLesson) /
                               (std::string(title) + ".sau"),
                           "audio");
        }
    }
    // The root ends in "/", and DefaultLesson appends the lesson's relative path straight after
    // it, so the result must match what the window stores in strFullPath.
    std::string LibraryRoot() const { return (m_folder.path() / "program").string() + "/"; }
    std::string DefaultLesson() const { return LibraryRoot() + library::NativeRelativePath(library::kDefaultLesson); }

    // The options hold pointers to the profile and to this fixture's player, so both must outlive
    // the window built from them; the tests declare the profile before the window so it is
    // destroyed last.
    ui::MainWindowOptions Options(platform::QSettingsProfile& profile)
    {
        ui::MainWindowOptions options;
        options.profile = &profile;
        options.player = &m_player;
        options.tempDir = TempDir();
        options.libraryRoot = LibraryRoot();
        return options;
    }
    QString Ini() const { return QString::fromStdString((m_folder.path() / "profile.ini").string()); }
    // Ends in "/" like LibraryRoot. The first test expects the window to create this folder, and
    // the second expects closing to remove it.
    std::string TempDir() const { return (m_folder.path() / "TemporaryQenReading").string() + "/"; }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
};

TEST_F(MainWindowTest, FirstStartShowsTheDefaultLessonWithDefaults)
{
    platform::QSettingsProfile profile(Ini());
    ui::CParlivoDlg window(Options(profile));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lectoria"));
    EXPECT_TRUE(fs::is_directory(TempDir()));
    // Building the window is enough to start the player once with auto-start on; no click is
    // needed.
    EXPECT_TRUE(m_player.autoStart);
    EXPECT_EQ(m_player.playCount, 1);

    // The start-up timer lists the saved lesson on its first tick.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.sentenceList()->count() > 0; }, 5000));
    // With an empty profile the window falls back to the default lesson under this fixture's
    // library root.
    EXPECT_EQ(window.settings().strFullPath, DefaultLesson());
    EXPECT_EQ(window.sentenceList()->rowText(0), QStringLiteral("01 Excuse me!"));
    // Every sentence is selected and reading starts at the first.
    EXPECT_EQ(window.sentenceList()->SelectedRows().size(), 5u);
    EXPECT_TRUE(window.readingLoop().isReading());
    EXPECT_EQ(window.settings().nNowPlayNum, 1);
    // All five sentences are selected, but the player has so far opened only the first.
    ASSERT_EQ(m_player.opened.size(), 1u);
    // The repeat list has 99 entries and starts on "1". The interval list has 22 entries, ending
    // with "Fit" at index 21, which is the value the second test stores as nDuration.
    EXPECT_EQ(window.repeatList()->count(), 99);
    EXPECT_EQ(window.repeatList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window.intervalList()->count(), 22);
    EXPECT_EQ(window.intervalList()->currentText(), QStringLiteral("0"));
    EXPECT_EQ(window.intervalList()->itemText(21), QStringLiteral("Fit"));
    EXPECT_TRUE(window.restoreProgress()->isHidden());
    EXPECT_FALSE(window.settings().isSelectSubject);
    EXPECT_EQ(window.button(ui::kStartReadingCommand)->toolTip(), QStringLiteral("开始朗读,热键为F2"));
    EXPECT_EQ(window.button(ui::kExitCommand)->toolTip(), QStringLiteral("退出软件"));
}

TEST_F(MainWindowTest, ChosenRepeatAndIntervalSurviveARestart)
{
    {
        platform::QSettingsProfile profile(Ini());
        ui::CParlivoDlg window(Options(profile));
        // Index 4 in the repeat list is stored as 5 repeats, one more than the index, while the
        // interval is stored as its index.
        window.repeatList()->setCurrentIndex(4);
        window.intervalList()->setCurrentIndex(21);
        EXPECT_EQ(window.settings().nRepeatPlayNum, 5);
        EXPECT_EQ(window.settings().nDuration, 21);
    }
    // Closing removed the temporary folder.
    EXPECT_FALSE(fs::exists(TempDir()));
    // A new profile object over the same ini file sees only what the closed window wrote.
    platform::QSettingsProfile profile(Ini());
    ui::CParlivoDlg window(Options(profile));
    EXPECT_EQ(window.repeatList()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(window.intervalList()->currentText(), QStringLiteral("Fit"));
}

TEST_F(MainWindowTest, DamagedProfileStillSelectsAnEntry)
{
    // Every value is out of range or points nowhere. The window must still land on a list entry:
    // "1" for the negative repeat count and "Fit" for the oversized interval. It must list no
    // sentences for the missing folder.
    m_folder.Write("profile.ini",
                   "[kelvaro]\nnRepeatPlayNum=-3\nnDuration=400\nstrFullPath=/no/such/Book/Lesson 1 x\n");
    platform::QSettingsProfile profile(Ini());
    ui::CParlivoDlg window(Options(profile));
    // Restoring is triggered directly, so the checks below run after the damaged path has been
    // tried.
    window.RestoreLastState();
    EXPECT_EQ(window.repeatList()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window.intervalList()->currentText(), QStringLiteral("Fit"));
    EXPECT_EQ(window.sentenceList()->count(), 0);
}

TEST_F(MainWindowTest, ExitButtonClosesAndDeletesTheTemporaryAudio)
{
    platform::QSettingsProfile profile(Ini());
    ui::CParlivoDlg window(Options(profile));
    window.show();
    // The test writes this file, not the window, and only after the window is shown; the exit
    // button must still delete it from the temporary folder.
    const fs::path temp1 = fs::path(TempDir()) / "vantorelMp3temp1.mp3";
    m_folder.Write(temp1.lexically_relative(m_folder.path()), "audio");
    QTest::mouseClick(window.button(ui::kExitCommand), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(fs::exists(temp1));
}

} // namespace
