// SPDX-License-Identifier: GPL-3.0-or-later
// Which library the window opens: a first start copies the demo lessons into the user's own
// library and reads from there, notes go there too, and a saved lesson elsewhere still opens.
#include <filesystem>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ActiveWindow.h"
#include "CParlivoDlg.h"
#include "FakeMediaPlayer.h"
#include "QSettingsProfile.h"
#include "TempFolder.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// The default lesson as a native relative path; every fixture joins it under a root, so the demo,
// the user library, "program", "mine" and "fresh" all lay out the lesson the same way below their
// root.
const fs::path kLesson = library::NativeRelativePath(library::kDefaultLesson);
const char* const kNoteFile = "New Concept English Book 1 Lesson001.txt";

// The constructor lays out a demo library under m_folder/demo, and each test calls Start with a
// root and a chosen flag. Members are destroyed in reverse order, so the window goes before the
// profile, player and folder it was given.
class FirstStartTest : public testing::Test
{
protected:
    FirstStartTest()
    {
        // Three titles give the demo lesson three sentences; tests that expect the whole demo
        // check for a count of 3 or for "02 Yes^.sau".
        for (const char* title : {"01 Excuse me!", "02 Yes^", "03 Is this your handbag^"}) {
            m_folder.Write("demo" / kLesson / (std::string(title) + ".sau"), "audio");
        }
        // One "(n)" line per sentence with CRLF endings; the first test compares bytes exactly, so
        // a typed note must land after "(1)" with every line ending kept.
        m_folder.Write("demo" / kLesson / kNoteFile, "(1)\r\n(2)\r\n(3)\r\n");
    }
    // Ends in "/" so that UserLibrary() + kLesson is the lesson path the window reports, with no
    // separator added by the test.
    std::string UserLibrary() const { return (m_folder.path() / "data" / "Lectoria" / "library").string() + "/"; }

    /// Starts the window as the program does, on the test's demo library, and waits for the list.
    void Start(const std::string& libraryRoot, bool chosen)
    {
        // The profile is made here rather than in the constructor, so a test can write profile.ini
        // first and have its saved lesson read.
        m_profile = std::make_unique<platform::QSettingsProfile>(
            QString::fromStdString((m_folder.path() / "profile.ini").string()));
        ui::MainWindowOptions options;
        options.profile = m_profile.get();
        options.player = &m_player;
        options.tempDir = (m_folder.path() / "TemporaryQenReading").string() + "/";
        options.libraryRoot = libraryRoot;
        // False means libraryRoot is the default rather than one the user named; the tests pair
        // false with UserLibrary() and true with "mine" or "fresh".
        options.libraryChosen = chosen;
        options.demoLibrary = (m_folder.path() / "demo").string() + "/";
        m_window = std::make_unique<ui::CParlivoDlg>(options);
        m_window->resize(900, 600);
        ASSERT_TRUE(test::ShowActive(m_window.get()));
        // Waits up to 5000 ms until restoring is over and the list has at least one row; a root
        // that ends up with no lesson makes Start fail here.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !m_window->restoring() && m_window->sentenceList()->count() > 0; }, 5000));
    }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

TEST_F(FirstStartTest, ReadsTheDemoFromTheUsersLibraryAndWritesNotesThere)
{
    // The default root, not chosen: on this first start the demo is copied into it and the default
    // lesson is opened from the copy.
    Start(UserLibrary(), false);
    EXPECT_EQ(m_window->settings().strFullPath, UserLibrary() + kLesson.string());
    EXPECT_EQ(m_window->sentenceList()->rowText(0), QStringLiteral("01 Excuse me!"));
    // The second audio file is there too, so more than the shown first row was copied.
    EXPECT_TRUE(fs::exists(fs::path(UserLibrary()) / kLesson / "02 Yes^.sau"));

    // F3 is the key the analysis tests press to pause so the panes stay; here it comes before
    // typing into the grammar pane.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F3);
    m_window->grammarPane()->setFocus();
    // The pane holds sentence 1's note without its "(1)" prefix, so typing at its end gives the
    // file line "(1)polite".
    m_window->grammarPane()->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_window->grammarPane(), QStringLiteral("polite"));
    // The note file is read only after the window is closed and destroyed, so whatever it saves on
    // the way out is on disk.
    m_window->close();
    m_window.reset();
    EXPECT_EQ(ReadBytes(fs::path(UserLibrary()) / kLesson / kNoteFile), "(1)polite\r\n(2)\r\n(3)\r\n");
    EXPECT_EQ(ReadBytes(m_folder.path() / "demo" / kLesson / kNoteFile), "(1)\r\n(2)\r\n(3)\r\n")
        << "the installed lessons are never written";
}

TEST_F(FirstStartTest, ASavedLessonBesideTheProgramStillOpensAndNothingIsCopied)
{
    // A lesson under "program", outside both the demo and the user library, saved as strFullPath
    // in profile.ini before Start reads it.
    m_folder.Write("program" / kLesson / "01 Old place.sau", "audio");
    const std::string old = (m_folder.path() / "program" / kLesson).string();
    m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + old + "\n");
    Start(UserLibrary(), false);
    EXPECT_EQ(m_window->settings().strFullPath, old);
    EXPECT_EQ(m_window->sentenceList()->rowText(0), QStringLiteral("01 Old place"));
    // Opening the saved lesson creates no user library at all, not even an empty folder.
    EXPECT_FALSE(fs::exists(UserLibrary()));
}

TEST_F(FirstStartTest, AChosenLibraryThatExistsIsOpenedWithoutTheDemo)
{
    // The saved lesson exists here too, but a chosen root wins: only "01 My own" is listed and the
    // demo is not copied.
    m_folder.Write("program" / kLesson / "01 Old place.sau", "audio");
    m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + (m_folder.path() / "program" / kLesson).string() + "\n");
    m_folder.Write("mine" / kLesson / "01 My own.sau", "audio");
    // No trailing "/", yet the expected path has exactly one between root and lesson, so the
    // window adds the separator itself.
    const std::string mine = (m_folder.path() / "mine").string();
    Start(mine, true);
    EXPECT_EQ(m_window->settings().strFullPath, mine + "/" + kLesson.string());
    ASSERT_EQ(m_window->sentenceList()->count(), 1);
    EXPECT_EQ(m_window->sentenceList()->rowText(0), QStringLiteral("01 My own"));
}

TEST_F(FirstStartTest, AChosenFolderThatIsNewGetsTheDemo)
{
    // The folder does not exist before Start; choosing it yields the three demo rows and the demo
    // note file.
    const std::string fresh = (m_folder.path() / "fresh").string() + "/";
    Start(fresh, true);
    EXPECT_EQ(m_window->sentenceList()->count(), 3);
    EXPECT_TRUE(fs::exists(fs::path(fresh) / kLesson / kNoteFile));
}

// A second start with `--library` hands the folder to the running window, which opens it as a
// start with that option would have.
TEST_F(FirstStartTest, TheRunningWindowOpensTheLibraryASecondStartNames)
{
    Start(UserLibrary(), false);
    // The same demo root Start gave the window, passed again as OpenAnotherLibrary's source for a
    // new library.
    const std::string demo = (m_folder.path() / "demo").string() + "/";
    // A name with a space and non-ASCII characters, so the path must survive conversion between
    // std::string and the window's strings.
    m_folder.Write("mine 我的" / kLesson / "01 My own.sau", "audio");
    const std::string mine = (m_folder.path() / "mine 我的").string();
    EXPECT_TRUE(m_window->OpenAnotherLibrary(mine, demo));
    EXPECT_EQ(m_window->settings().strFullPath, mine + "/" + kLesson.string());
    ASSERT_EQ(m_window->sentenceList()->count(), 1);
    EXPECT_EQ(m_window->sentenceList()->rowText(0), QStringLiteral("01 My own"));
    EXPECT_FALSE(fs::exists(fs::path(mine) / kLesson / "02 Yes^.sau"))
        << "a library that is there gets no demo lessons";

    const std::string fresh = (m_folder.path() / "fresh").string();
    // Given with a trailing "/" while mine had none; the expected strFullPath has a single
    // separator in both cases.
    EXPECT_TRUE(m_window->OpenAnotherLibrary(fresh + "/", demo));
    EXPECT_EQ(m_window->sentenceList()->count(), 3);
    EXPECT_TRUE(fs::exists(fs::path(fresh) / kLesson / kNoteFile));

    // A file is no library: the window says so and keeps what it shows.
    const std::string file = m_folder.Write("not a folder", "x").string();
    // The text of the modal box the window shows, caught by the timer below.
    QString shown;
    // The modal message box runs its own event loop, which still fires this timer; every 5 ms it
    // accepts any modal QMessageBox and keeps its text, so OpenAnotherLibrary returns without a
    // real click.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    poll.start();
    EXPECT_FALSE(m_window->OpenAnotherLibrary(file, demo));
    poll.stop();
    EXPECT_TRUE(shown.contains(QStringLiteral("不是文件夹"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(file))) << shown.toStdString();
    // Still the lesson opened from fresh above, so a failed open leaves the current library in
    // place.
    EXPECT_EQ(m_window->settings().strFullPath, fresh + "/" + kLesson.string());
}

} // namespace

namespace {

/// The number of a process that has ended.
long EndedProcess()
{
    // The child exits at once with _exit, which skips the atexit handlers and stdio buffers it
    // inherited from the test process.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    // Waiting reaps the child, so by the time the window looks, its pid names no running process,
    // not even a zombie.
    waitpid(child, &status, 0);
    return child;
}

// An import killed before it finished leaves its hidden staging folder in the book; the next
// start of the window clears those of ended processes in every book, and leaves alone those of
// imports still running and the learner's own hidden folders.
TEST_F(FirstStartTest, StagingFoldersOfEndedImportsGoWhenTheWindowStarts)
{
    const fs::path library = m_folder.path() / "mine";
    // Names take the form ".import-<pid>-<six characters>"; one dead folder in Book A and one in
    // Book B show that every book is scanned.
    const fs::path dead = library / "Book A" / (".import-" + std::to_string(EndedProcess()) + "-x1Y2z3");
    const fs::path deadElsewhere = library / "Book B" / (".import-" + std::to_string(EndedProcess()) + "-aaaaaa");
    // getpid is the test's own process, which also runs the window, so this folder belongs to an
    // import that is still running.
    const fs::path running = library / "Book A" / (".import-" + std::to_string(getpid()) + "-bbbbbb");
    // No pid in the name, so it is a learner's own hidden folder and stays.
    const fs::path learners = library / "Book A" / ".import-notes";
    for (const fs::path& folder : {dead, deadElsewhere, running, learners}) {
        // TempFolder::Write takes a path under the folder, hence fs::relative; each folder gets a
        // file so it is not empty.
        m_folder.Write(fs::relative(folder / "01 Half.sau", m_folder.path()), "audio");
    }
    // A lesson in "mine" so that Start's wait for a non-empty list can end.
    m_folder.Write("mine" / kLesson / "01 Excuse me!.sau", "audio");
    Start(library.string() + "/", true);
    // The clean-up may finish after the list is shown, so the test polls for up to 5000 ms instead
    // of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dead) && !fs::exists(deadElsewhere); }, 5000));
    EXPECT_TRUE(fs::exists(running / "01 Half.sau"));
    EXPECT_TRUE(fs::exists(learners / "01 Half.sau"));
}

} // namespace
