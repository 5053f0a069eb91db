// SPDX-License-Identifier: GPL-3.0-or-later
// Notes typed in the main window, as a user types them: when they reach the disk, which line they
// go to, and what happens when the disk refuses them.
#include <csignal>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CParlivoDlg.h"
#include "CSelectTextDlg.h"
#include "FakeMediaPlayer.h"
#include "Gb18030.h"
#include "NotesKeeper.h"
#include "QSettingsProfile.h"
#include "FileSizeLimit.h"
#include "MainWindowTesting.h"
#include "TempFolder.h"
#include "TerminationSignals.h"
#include "library/FileNames.h"
#include "library/Library.h"
#include "notes/NotesStore.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::Gb18030;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Every lesson in these tests sits under this book folder, and the name also begins each note
// file's name.
const char* const kBook = "New Concept English Book 1";

// Each test builds lessons under "program" in a temporary folder, then drives a real main window
// through keys and typing. m_window is replaced by every Open, so one test can restart the window
// several times.
class NotesWindowTest : public testing::Test
{
protected:
    // Writes one placeholder ".sau" file per title. A note file is written only when notes are
    // given; it is named "<book> Lesson<n>.txt", where n is taken from the lesson folder's name by
    // LessonNumberOf.
    void AddLesson(const std::string& lesson, std::initializer_list<const char*> titles, const std::string& notes = "")
    {
        for (const char* title : titles) {
            m_folder.Write(fs::path("program") / kBook / lesson / (std::string(title) + ".sau"), "audio");
        }
        if (!notes.empty()) {
            m_folder.Write(fs::path("program") / kBook / lesson /
                               (std::string(kBook) + " Lesson" + library::LessonNumberOf(lesson) + ".txt"),
                           notes);
        }
    }
    std::string LessonPath(const std::string& lesson) const
    {
        return (m_folder.path() / "program" / kBook / lesson).string();
    }
    // The library code supplies the note file's path rather than the test rebuilding it, so the
    // tests read whatever file the window itself writes.
    fs::path NoteFile(const std::string& lesson) const { return library::NoteFileOf(LessonPath(lesson)); }

    /// Starts the window on a lesson, reading it whole, then pauses so the panes stay.
    void Open(const std::string& lesson, bool pause = true)
    {
        // The profile names the lesson before the window is built, so RestoreLastState opens it;
        // any earlier profile content is overwritten.
        m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + LessonPath(lesson) + "\n");
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile,
                                        (m_folder.path() / "program").string() + "/", QSize(900, 600));
        m_window->RestoreLastState();
        if (pause) {
            // F3 pauses reading, so the current sentence and its note stay on screen while the
            // test types.
            Key(Qt::Key_F3);
        }
    }
    // Keys go to the sentence list; in these tests PageDown moves to the next sentence and F3
    // pauses.
    void Key(int key) const { QTest::keyClick(m_window->sentenceList(), static_cast<Qt::Key>(key)); }
    // Focusing the grammar pane and moving to its end makes the typed text append to the note
    // already shown. The text is read as Latin-1, so only such text can be typed this way.
    void Type(const char* text) const
    {
        m_window->grammarPane()->setFocus();
        m_window->grammarPane()->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_window->grammarPane(), QString::fromLatin1(text));
    }
    QString Note() const { return m_window->grammarPane()->toPlainText(); }
    // Closing first runs the window's close handling, which is where notes get saved; resetting
    // then destroys the window so a later Open starts a new one.
    void Close()
    {
        m_window->close();
        m_window.reset();
    }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

const std::string kNineLines = Gb18030("(1)\r\n(2)\r\n(3)\r\n(4)\r\n(5)\r\n(6)六\r\n(7)\r\n(8)\r\n(9)\r\n");

TEST_F(NotesWindowTest, ANoteReachesTheDiskSoonAfterTypingStopsAndWhenTheSentenceChanges)
{
    AddLesson("Lesson 001 A", {"01 One.", "02 Two.", "03 Three."}, "(1)\r\n(2)\r\n(3)\r\n");
    Open("Lesson 001 A");
    Type("first");
    // Right after typing, the file still holds its original bytes.
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)\r\n(2)\r\n(3)\r\n") << "not yet: the user is typing";
    // Waiting the keeper's save delay plus a margin lets the delayed save happen without any other
    // trigger.
    QTest::qWait(ui::NotesKeeper::kSaveDelayMs + 500);
    // The text goes right after the "(1)" marker on sentence 1's line, and the other lines keep
    // their CRLF endings.
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)first\r\n(2)\r\n(3)\r\n") << "a killed program keeps it";

    Key(Qt::Key_PageDown);
    Type("second");
    // The second PageDown leaves sentence 2, and leaving a sentence saves at once, so no wait is
    // needed before reading the file.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)first\r\n(2)second\r\n(3)\r\n");
}

TEST_F(NotesWindowTest, TopicResultsWriteToTheirSentenceNumberAndViewingWritesNothing)
{
    // Sentences 1-3 lost their audio: line 9 still belongs to sentence 9.
    AddLesson("Lesson 001 A", {"04 Four.", "05 Five.", "06 Six.", "07 Seven.", "08 Eight.", "09 You're welcome."},
              kNineLines);
    // Subject mode with the word "welcome+" narrows the list to the one sentence containing it;
    // the profile also names the lesson.
    m_folder.Write("profile.ini", std::string("[kelvaro]\nisSelectSubject=1\nstrSubjectBook=") + kBook +
                                      "\nstrSubjectWord=welcome+\nstrFullPath=" + LessonPath("Lesson 001 A") + "\n");
    m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile);
    m_window->RestoreLastState();
    // Restoring in subject mode finishes later, so the test waits for it before counting rows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 10000));
    ASSERT_EQ(m_window->sentenceList()->count(), 1);
    EXPECT_EQ(m_window->currentSentencePane()->toPlainText(), QStringLiteral("You're welcome."));
    Close();
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), kNineLines) << "showing a note is not editing it";

    m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile);
    m_window->RestoreLastState();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 10000));
    Key(Qt::Key_F3);
    Type("polite");
    Close();
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")),
              Gb18030("(1)\r\n(2)\r\n(3)\r\n(4)\r\n(5)\r\n(6)六\r\n(7)\r\n(8)\r\n(9)polite\r\n"));
}

TEST_F(NotesWindowTest, SentencesWithoutAKeptLineShowThemselvesAndSaySoInTheNotePane)
{
    // One title has no leading number and two carry very large ones. A note file padded out to
    // such a number would be huge, which both the timing check and the size check below would
    // catch.
    AddLesson("Lesson 001 A", {"Excuse me!", "2147483647 x", "99999999 y."});
    const auto started = std::chrono::steady_clock::now();
    Open("Lesson 001 A");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no file sized by a number";
    struct Case
    {
        const char* current;
    };
    // Sentence numbers list by value: 99999999 before 2147483647.
    for (const Case& c : {Case{"y."}, Case{"x "}, Case{"Excuse me!"}}) {
        EXPECT_EQ(m_window->currentSentencePane()->toPlainText(), QString::fromUtf8(c.current));
        // These sentences have no line they can keep in the note file, so the pane is read-only
        // and shows a placeholder instead of an empty, editable note.
        EXPECT_TRUE(m_window->grammarPane()->isReadOnly()) << c.current;
        EXPECT_FALSE(m_window->grammarPane()->placeholderText().isEmpty()) << c.current;
        if (std::string(c.current) == "Excuse me!") {
            EXPECT_EQ(m_window->wholeSentencePane()->toPlainText(), QStringLiteral("Excuse me!"));
        }
        Key(Qt::Key_PageDown);
    }
    Close();
    // Closing may write the note file, but it must stay under 100 bytes.
    EXPECT_LT(fs::file_size(NoteFile("Lesson 001 A")), 100u);
}

TEST_F(NotesWindowTest, WhenTheSelectionChangesWhileReadingTheNoteFollowsTheSentenceOnScreen)
{
    AddLesson("Lesson 001 A", {"01 One.", "02 Two.", "03 Three.", "04 Four."},
              Gb18030("(1)\r\n(2)\r\n(3)三\r\n(4)四\r\n"));
    // Reading is left running here, so two PageDowns make sentence 3 the one playing (nNowPlayNum
    // is 3).
    Open("Lesson 001 A", false);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    ASSERT_EQ(m_window->settings().nNowPlayNum, 3);
    ASSERT_EQ(Note(), QStringLiteral("三"));
    // Deselecting the first sentence makes position 3 the fourth sentence.
    m_window->sentenceList()->SetRowSelected(0, false);
    // With no key pressed, the pane at once follows the new third selected sentence and shows its
    // note "四".
    EXPECT_EQ(m_window->currentSentencePane()->toPlainText(), QStringLiteral("Four."));
    EXPECT_EQ(Note(), QStringLiteral("四"));
    // The typed text goes to sentence 4's line, the one on screen, not to sentence 3's.
    Type("!");
    Close();
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), Gb18030("(1)\r\n(2)\r\n(3)三\r\n(4)四!\r\n"));
}

TEST_F(NotesWindowTest, ANoteTypedWhileADialogHandsOverIsKept)
{
    AddLesson("Lesson 001 A", {"01 One.", "02 Two."}, "(1)\r\n(2)\r\n");
    AddLesson("Lesson 002 B", {"01 Other."});
    Open("Lesson 001 A");
    // The hook stands in for running the dialog. It types into the note while the dialog is up,
    // picks the second lesson in the dialog's list and confirms. It returns true only if the
    // dialog was accepted.
    m_window->runTextDialog = [this](ui::CSelectTextDlg& dialog) {
        Type("late");
        dialog.lessonBox()->setCurrentIndex(1);
        dialog.show();
        QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kConfirmButton), Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    };
    // After the switch the window shows Lesson 002 B, yet the text typed during the dialog must
    // end up in Lesson 001 A's note file.
    m_window->OpenText();
    ASSERT_EQ(m_window->settings().strFullPath, LessonPath("Lesson 002 B"));
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)late\r\n(2)\r\n");
}

TEST_F(NotesWindowTest, AFailedSaveAtCloseIsShownAndCanBeRetriedOrKeptOpen)
{
    AddLesson("Lesson 001 A", {"01 One."}, "(1)\r\n");
    Open("Lesson 001 A");
    Type("kept");
    std::vector<std::string> messages;
    int answers = 0;
    // Called each time a save fails; closing is true because only the close saves here. The first
    // answer, Cancel, keeps the window open, and any later answer is Retry.
    m_window->notesKeeper().askOnFailure = [&](const std::string& message, bool closing) {
        messages.push_back(message);
        EXPECT_TRUE(closing);
        return ++answers == 1 ? ui::NotesKeeper::Choice::Cancel : ui::NotesKeeper::Choice::Retry;
    };
    // A file-size limit makes every write fail, as a full disk does.
    lectoria::test::FileSizeLimit limit(2);
    // The limit must be in force, or the close would save and prove nothing.
    ASSERT_TRUE(limit.active());
    m_window->close();
    // Lifting the limit before the checks lets the later Close succeed.
    limit.Lift();

    ASSERT_EQ(messages.size(), 1u);
    // The message names the note file that could not be written.
    EXPECT_NE(messages[0].find(NoteFile("Lesson 001 A").string()), std::string::npos) << messages[0];
    EXPECT_TRUE(m_window->isVisible()) << "the user chose to keep the window open";
    // The failed save left the file with its original bytes rather than truncating it.
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)\r\n");

    Close();
    EXPECT_EQ(messages.size(), 1u) << "with room on the disk the close saves without asking";
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)kept\r\n");
}

TEST_F(NotesWindowTest, AnUnsavableNoteCanBeSavedElsewhere)
{
    AddLesson("Lesson 001 A", {"01 One."}, "(1)\r\n");
    Open("Lesson 001 A");
    Type("copy me");
    const fs::path copy = m_folder.path() / "elsewhere.txt";
    // Every failure is answered with SaveElsewhere. pickOtherFile then receives only the note
    // file's name as a suggestion and returns a path inside the temporary folder.
    m_window->notesKeeper().askOnFailure = [](const std::string&, bool) {
        return ui::NotesKeeper::Choice::SaveElsewhere;
    };
    m_window->notesKeeper().pickOtherFile = [&](const std::string& suggested) {
        EXPECT_EQ(suggested, NoteFile("Lesson 001 A").filename().string());
        return copy.string();
    };
    // The note file's place is taken by a folder, so the file cannot be replaced.
    fs::remove(NoteFile("Lesson 001 A"));
    // A directory at the note file's path makes writing the file fail, which brings on the answers
    // above.
    fs::create_directories(NoteFile("Lesson 001 A") / "blocked");
    Close();
    EXPECT_EQ(ReadBytes(copy), "(1)copy me\r\n");
}

TEST_F(NotesWindowTest, AnUnreadableNoteFileIsNeitherEditedNorWrittenOver)
{
    // No note text is passed, so AddLesson writes no note file, and the next line puts a directory
    // in its place.
    AddLesson("Lesson 001 A", {"01 One."});
    fs::create_directories(NoteFile("Lesson 001 A") / "blocked");
    Open("Lesson 001 A");
    // The pane cannot be edited, and its placeholder names the unreadable path.
    EXPECT_TRUE(m_window->grammarPane()->isReadOnly());
    EXPECT_TRUE(
        m_window->grammarPane()->placeholderText().contains(QString::fromStdString(NoteFile("Lesson 001 A").string())));
    Close();
    // Closing left the directory and its contents in place.
    EXPECT_TRUE(fs::is_directory(NoteFile("Lesson 001 A") / "blocked"));
}

TEST_F(NotesWindowTest, TerminationLeavesThroughTheClosePathAndSavesTheNote)
{
    AddLesson("Lesson 001 A", {"01 One."}, "(1)\r\n");
    Open("Lesson 001 A");
    platform::TerminationSignals termination;
    // The connection runs the same close a user would, which is where the note is saved.
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, m_window.get(),
                     [this] { m_window->close(); });
    Type("before log-out");
    // raise sends SIGTERM to this very process. TerminationSignals is expected to turn it into
    // terminationRequested, and qWaitFor runs the event loop so the connected close can happen.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_window->isVisible(); }, 5000));
    EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)before log-out\r\n");
}

// Another program puts a line on top of the note file while the window shows sentence 2: what is
// typed next still goes to sentence 2's line, and sentence 1's note stays.
TEST_F(NotesWindowTest, TypingAfterAnotherProgramInsertedALineGoesToTheSameLine)
{
    // One lesson with three sentences, each with a note line.
    AddLesson("Lesson 001 A", {"01 One.", "02 Two.", "03 Three."}, "(1)one\r\n(2)two\r\n(3)three\r\n");
    struct Case
    {
        const char* name;
        std::string meanwhile;
        std::string after;
    };
    // "meanwhile" is what the other program leaves in the file after the first save, with the
    // saved " AAA" kept. "after" is the file expected once " BBB" is saved: only sentence 2's line
    // changes, wherever that line now stands.
    const Case cases[] = {
        {"a line on top", "(0)x\r\n(1)one\r\n(2)two AAA\r\n(3)three\r\n",
         "(0)x\r\n(1)one\r\n(2)two AAA BBB\r\n(3)three\r\n"},
        {"the first line removed", "(2)two AAA\r\n(3)three\r\n", "(2)two AAA BBB\r\n(3)three\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same three lines and reopens the window, so no case sees
        // another's edits.
        m_folder.Write(NoteFile("Lesson 001 A").lexically_relative(m_folder.path()),
                       "(1)one\r\n(2)two\r\n(3)three\r\n");
        Open("Lesson 001 A");
        Key(Qt::Key_PageDown);
        ASSERT_EQ(Note(), QStringLiteral("two")) << c.name;
        Type(" AAA");
        // A longer wait makes sure the " AAA" save is on disk before the file is changed behind
        // the window's back.
        QTest::qWait(ui::NotesKeeper::kSaveDelayMs + 1000);
        ASSERT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)one\r\n(2)two AAA\r\n(3)three\r\n") << c.name;
        // Writing the file from outside the window plays the part of the other program.
        m_folder.Write(NoteFile("Lesson 001 A").lexically_relative(m_folder.path()), c.meanwhile);
        Type(" BBB");
        QTest::qWait(ui::NotesKeeper::kSaveDelayMs + 500);
        EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), c.after) << c.name;
        Type(" CCC");
        Close();
        std::string last = c.after;
        // The expected final file is "after" with " CCC" inserted right behind "BBB", since
        // closing saves the rest of the typing on that same line.
        last.insert(last.find("BBB") + 3, " CCC");
        EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), last) << c.name;
    }
}

// A second window (another profile) saved the same sentence's note meanwhile: this window asks
// before writing over it, and does what the user chose.
TEST_F(NotesWindowTest, ANoteAnotherWindowSavedMeanwhileIsNotWrittenOverWithoutAsking)
{
    AddLesson("Lesson 001 A", {"01 One.", "02 Two."});
    struct Case
    {
        const char* name;
        // Each case answers the conflict its own way. "after" is the note file after closing, and
        // "shown" is what the pane shows once the choice is made.
        ui::NotesKeeper::ConflictChoice choice;
        std::string after;
        QString shown;
    };
    const Case cases[] = {
        {"keep mine", ui::NotesKeeper::ConflictChoice::KeepMine, "(1)B typed\r\n(2)\r\n", QStringLiteral("B typed")},
        {"keep theirs", ui::NotesKeeper::ConflictChoice::KeepTheirs, "(1)A saved\r\n(2)\r\n",
         QStringLiteral("A saved")},
        {"save mine elsewhere", ui::NotesKeeper::ConflictChoice::SaveMineElsewhere, "(1)A saved\r\n(2)\r\n",
         QStringLiteral("A saved")},
    };
    for (const Case& c : cases) {
        m_folder.Write(NoteFile("Lesson 001 A").lexically_relative(m_folder.path()), "(1)\r\n(2)\r\n");
        Open("Lesson 001 A");
        std::vector<notes::NoteConflict> asked;
        // The hook records every conflict it is asked about; exactly one is expected per case.
        m_window->notesKeeper().askOnConflict = [&](const notes::NoteConflict& conflict, const std::string&, bool) {
            asked.push_back(conflict);
            return c.choice;
        };
        const fs::path copy = m_folder.path() / "mine.txt";
        // Only the SaveMineElsewhere case uses this path, and only that case checks the copy at
        // the end.
        m_window->notesKeeper().pickOtherFile = [&](const std::string&) { return copy.string(); };
        // The other window: its own store, loaded before this one types, saving after.
        notes::NotesStore other;
        ASSERT_TRUE(other.Lesson(LessonPath("Lesson 001 A")).SetNoteText(1, "A saved").ok);
        // SaveAll returns the failures, so an empty result means the other store's write reached
        // the file.
        ASSERT_TRUE(other.SaveAll().empty());
        Type("B typed");
        // The conflict shows up when the typed text is saved, so the test waits for the hook
        // rather than a fixed delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000)) << c.name;
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].mine, "B typed") << c.name;
        EXPECT_EQ(asked[0].theirs, "A saved") << c.name;
        // A short wait lets the pane take on the chosen text before it is compared.
        QTest::qWait(200);
        EXPECT_EQ(Note(), c.shown) << c.name;
        Close();
        EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), c.after) << c.name;
        // For SaveMineElsewhere the file keeps the other window's note, and the typed text goes to
        // the copy as a whole note file with both lines.
        if (c.choice == ui::NotesKeeper::ConflictChoice::SaveMineElsewhere) {
            EXPECT_EQ(ReadBytes(copy), "(1)B typed\r\n(2)\r\n") << c.name;
        }
    }
}

// A library unpacked from a Windows archive: book and lesson folders named in GBK bytes.
TEST_F(NotesWindowTest, NotesOfFoldersNamedInGbkAreShownAndSaved)
{
    struct Case
    {
        const char* name;
        std::string book;
        std::string lesson;
    };
    const Case cases[] = {
        {"a lesson folder in GBK", kBook, Gb18030("Lesson 002 第二课")},
        {"a book folder in GBK", Gb18030("新概念英语"), "Lesson 002 Two"},
    };
    for (const Case& c : cases) {
        const fs::path lesson = m_folder.path() / "program" / c.book / c.lesson;
        // The note file's name starts with the book folder's bytes as they stand, so in the second
        // case it begins with GBK bytes too.
        const fs::path file = lesson / (c.book + " Lesson002.txt");
        m_folder.Write(fs::path("program") / c.book / c.lesson / "01 One.sau", "audio");
        m_folder.Write(file.lexically_relative(m_folder.path()), Gb18030("(1)第一句\r\n"));
        // The profile holds the lesson path as converted by DisplayPath, not the raw folder bytes.
        m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + library::DisplayPath(lesson.string()) + "\n");
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile,
                                        (m_folder.path() / "program").string() + "/", QSize(900, 600));
        m_window->RestoreLastState();
        Key(Qt::Key_F3);
        EXPECT_EQ(Note(), QStringLiteral("第一句")) << c.name;
        EXPECT_FALSE(m_window->grammarPane()->isReadOnly()) << c.name;
        std::vector<std::string> failures;
        // Any save failure is recorded and discarded, so a failure shows up as a message in the
        // test output.
        m_window->notesKeeper().askOnFailure = [&](const std::string& message, bool) {
            failures.push_back(message);
            return ui::NotesKeeper::Choice::Discard;
        };
        Type("!");
        Close();
        EXPECT_TRUE(failures.empty()) << c.name << ": " << (failures.empty() ? "" : failures[0]);
        EXPECT_EQ(ReadBytes(file), Gb18030("(1)第一句!\r\n")) << c.name;
        // Removing the book folder means the next case starts without the previous case's files.
        fs::remove_all(m_folder.path() / "program" / c.book);
    }
}

// Ctrl-C, shutdown and a closed terminal, to a real program: the note typed a moment before and
// the settings are written, and the program ends by itself.
TEST_F(NotesWindowTest, EveryTerminationSignalWritesTheNoteAndTheSettingsAndEnds)
{
    AddLesson("Lesson 001 A", {"01 One.", "02 Two."}, "(1)\r\n(2)\r\n");
    // Each signal gets a fresh note file and profile, and a child process running the real
    // program, given the temporary folder and the text to type.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        m_folder.Write(NoteFile("Lesson 001 A").lexically_relative(m_folder.path()), "(1)\r\n(2)\r\n");
        m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + LessonPath("Lesson 001 A") + "\n");
        int output[2];
        // The child's standard output comes back through this pipe, and the parent waits for the
        // word "typed" on it before sending the signal.
        ASSERT_EQ(::pipe(output), 0);
        const std::string folder = m_folder.path().string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child sends its output into the pipe and sets HOME to the temporary folder, so
        // whatever the program keeps under the home directory stays there. It then runs the helper
        // program, exiting with 127 if that cannot start.
        if (child == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::setenv("HOME", folder.c_str(), 1);
            ::execl(LECTORIA_NOTES_WINDOW_CHILD, LECTORIA_NOTES_WINDOW_CHILD, folder.c_str(), "typed then stopped",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        std::string said;
        char buffer[64];
        // Reading stops once "typed\n" has arrived, or at end of file or on a read error. Because
        // the parent closed its own write end first, a child that dies early ends the loop with
        // end of file.
        for (ssize_t got; said.find("typed\n") == std::string::npos && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
            said.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(output[0]);
        ASSERT_NE(said.find("typed\n"), std::string::npos) << "the window did not start";
        ::usleep(200000);
        // The signal comes 200 ms after the marker.
        ASSERT_EQ(::kill(child, signalNumber), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A normal exit, rather than death by the signal, shows the program caught the signal and
        // ran its closing steps.
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signalNumber << " ended the program before it saved";
        // The child's text sits on sentence 2's line, and nNowPlayNum=2 in the profile shows that
        // the settings were written too.
        EXPECT_EQ(ReadBytes(NoteFile("Lesson 001 A")), "(1)\r\n(2)typed then stopped\r\n") << signalNumber;
        EXPECT_NE(ReadBytes(m_folder.path() / "profile.ini").find("nNowPlayNum=2"), std::string::npos)
            << signalNumber << ": " << ReadBytes(m_folder.path() / "profile.ini");
    }
}

} // namespace
