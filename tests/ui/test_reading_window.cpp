// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a reader uses it: selecting, the reading keys, the panes, the status line
// and notes that survive a restart.
#include "CParlivoDlg.h"

#include <chrono>
#include <filesystem>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "FakeMediaPlayer.h"
#include "QSettingsProfile.h"
#include "ReadingTimers.h"
#include "MainWindowTesting.h"
#include "TempFolder.h"
#include "notes/LessonNotes.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

class ReadingWindowTest : public testing::Test
{
protected:
    ReadingWindowTest()
    {
        // Titles use '^' where the window shows '?': "04 handbag^" appears as "04 handbag?" in the
        // hover test below.
        for (const char* title : {"01 Excuse me!", "02 Yes^", "03 Is this your", "04 handbag^", "05 Thank you."}) {
            m_folder.Write(fs::path("program") / library::NativeRelativePath(library::kDefaultLesson) /
                               (std::string(title) + ".sau"),
                           "audio");
        }
        // Sentences 1, 3 and 5 get notes and 2 and 4 get none; the pane and note tests rely on 2
        // and 4 starting empty.
        notes::CreateNoteFile(library::NoteFileOf(Lesson()), {{1, "感叹句"}, {3, "一般疑问句"}, {5, "礼貌用语"}});
        Open();
    }

    /// Starts the window as a user would: the restore selects everything and starts reading.
    /// `idle` then stops and deselects, so a test starts from a quiet window.
    void Open(bool idle = true)
    {
        // The old window is destroyed before a new one is built on the same folder and profile.
        m_window.reset();
        // The program root is passed with a trailing '/', matching the prefix Lesson() builds.
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile,
                                        (m_folder.path() / "program").string() + "/", QSize(900, 600));
        m_window->RestoreLastState();
        if (idle) {
            // F4 stops the reading the restore started; the player's record is then cleared, so a
            // test counts opens from zero (the first F2 must give exactly one).
            Key(Qt::Key_F4);
            m_window->sentenceList()->SelectNoItems();
            m_player.opened.clear();
        }
    }

    // The window is closed before it is destroyed, so it handles its close as a user's would; the
    // note test reads the note file only after this.
    void Close()
    {
        m_window->close();
        m_window.reset();
    }

    std::string Lesson() const
    {
        return (m_folder.path() / "program").string() + "/" + library::NativeRelativePath(library::kDefaultLesson);
    }
    ui::CSpecialListBox* List() const { return m_window->sentenceList(); }
    void SelectAll() const { List()->selectAll(); }
    // Keys go to the sentence list, so the tests drive the list's own handling of the reading
    // keys.
    void Key(int key) const { QTest::keyClick(List(), static_cast<Qt::Key>(key)); }

    // Members are destroyed in reverse order, so m_window goes first, while the profile, player
    // and folder it was given still exist.
    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

TEST_F(ReadingWindowTest, ReadingKeysWorkFromTheListAndEscapeIsSwallowed)
{
    SelectAll();
    Key(Qt::Key_F2);
    EXPECT_TRUE(m_window->readingLoop().isReading());
    ASSERT_EQ(m_player.opened.size(), 1u);
    // The player is given a file inside a folder named TemporaryQenReading, not a file opened from
    // the lesson folder.
    EXPECT_EQ(fs::path(m_player.opened[0]).parent_path().filename(), "TemporaryQenReading");
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_window->settings().nNowPlayNum, 2);
    EXPECT_EQ(m_player.opened.size(), 2u);
    // Escape reaches the list but must leave the window open.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(m_window->isVisible());
    Key(Qt::Key_F4);
    EXPECT_FALSE(m_window->readingLoop().isReading());
    // Stopping with F4 puts the position back to sentence 1, unlike the pause button, which keeps
    // it.
    EXPECT_EQ(m_window->settings().nNowPlayNum, 1);
}

TEST_F(ReadingWindowTest, PageKeysMoveTheSentenceAndStillReachTheFocusedControl)
{
    SelectAll();
    // The list: PageDown shows the next sentence and also moves the list's current row.
    List()->setFocus();
    List()->SetCurrentRow(0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(m_window->settings().nNowPlayNum, 2);
    // Only checks that the row moved past 0, not which row it landed on.
    EXPECT_GT(List()->currentRow(), 0);

    // The reading keys that are commands only: F4 in the drop-down list stops reading.
    QComboBox* repeat = m_window->repeatList();
    Key(Qt::Key_F2);
    ASSERT_TRUE(m_window->readingLoop().isReading());
    // The key goes to the drop-down list, where F4 would normally open a QComboBox's popup; here
    // it must stop reading.
    QTest::keyClick(repeat, Qt::Key_F4);
    EXPECT_FALSE(m_window->readingLoop().isReading());
}

TEST_F(ReadingWindowTest, PageKeysInAFocusedDropDownListMoveTheSentenceButNeverItsValue)
{
    struct Case
    {
        const char* list;
        // A pointer to the window's const getter, so one table can cover all three drop-down
        // lists.
        QComboBox* (ui::CParlivoDlg::*get)() const;
        int chosen; // the entry picked with the mouse before the key
        Qt::Key key;
        // From sentence 3 of 5, PageDown should give 4 and PageUp 2.
        int sentenceAfter; // from sentence 3 of 5
    };
    const Case cases[] = {
        {"重复次数", &ui::CParlivoDlg::repeatList, 3, Qt::Key_PageDown, 4},
        {"重复次数", &ui::CParlivoDlg::repeatList, 3, Qt::Key_PageUp, 2},
        {"朗读间隔", &ui::CParlivoDlg::intervalList, 4, Qt::Key_PageDown, 4},
        {"朗读间隔", &ui::CParlivoDlg::intervalList, 4, Qt::Key_PageUp, 2},
        {"语速", &ui::CParlivoDlg::speedList, 1, Qt::Key_PageDown, 4},
        {"语速", &ui::CParlivoDlg::speedList, 1, Qt::Key_PageUp, 2},
    };
    SelectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " key " << c.key);
        QComboBox* list = (m_window.get()->*c.get)();
        // An entry must exist after the chosen one, so a key that stepped the value would show as
        // a changed index.
        ASSERT_GT(list->count(), c.chosen + 1);
        // Each case starts at sentence 3: PageDown is pressed until it is reached, at most five
        // times, and the assert catches a walk that never gets there.
        for (int step = 0; step < 5 && m_window->settings().nNowPlayNum != 3; ++step) {
            Key(Qt::Key_PageDown);
        }
        ASSERT_EQ(m_window->settings().nNowPlayNum, 3);
        list->setCurrentIndex(c.chosen);
        // setCurrentIndex does not emit activated, so it is emitted by hand to make the window
        // take the pick as a mouse choice.
        emit list->activated(c.chosen);
        // Snapshot of the settings that the three lists feed, compared after the key.
        const settings::Settings before = m_window->settings();
        list->setFocus();
        // The key must reach a list that really has the focus, as a user's key would.
        ASSERT_EQ(QApplication::focusWidget(), list);

        QTest::keyClick(list, c.key);
        EXPECT_EQ(m_window->settings().nNowPlayNum, c.sentenceAfter);
        EXPECT_EQ(list->currentIndex(), c.chosen);
        EXPECT_EQ(m_window->settings().nRepeatPlayNum, before.nRepeatPlayNum);
        EXPECT_EQ(m_window->settings().nDuration, before.nDuration);
        EXPECT_EQ(m_window->settings().strSpeedSchedule, before.strSpeedSchedule);
    }
}

TEST_F(ReadingWindowTest, ButtonsDriveTheLoop)
{
    SelectAll();
    QTest::mouseClick(m_window->button(ui::kStartReadingCommand), Qt::LeftButton);
    EXPECT_TRUE(m_window->readingLoop().isReading());
    QTest::mouseClick(m_window->button(ui::kPreviousSentenceCommand), Qt::LeftButton);
    // Previous from sentence 1 wraps around to sentence 5, the last.
    EXPECT_EQ(m_window->settings().nNowPlayNum, 5);
    QTest::mouseClick(m_window->button(ui::kPauseReadingCommand), Qt::LeftButton);
    EXPECT_FALSE(m_window->readingLoop().isReading());
    // Pausing keeps the position at 5.
    EXPECT_EQ(m_window->settings().nNowPlayNum, 5);
}

TEST_F(ReadingWindowTest, StatusLineFollowsTheSelectionAndReading)
{
    // Before selecting, the status line ends with "未选择"; after SelectAll it counts 5 and shows
    // sentence 1, and after F2 it names the first reading of sentence 1.
    const std::string lesson = "当前课文:New Concept English Book 1 Lesson 001 Excuse me ";
    EXPECT_EQ(m_window->statusLine()->text().toStdString(), lesson + "未选择");
    SelectAll();
    EXPECT_EQ(m_window->statusLine()->text().toStdString(), lesson + "共选择5句,当前显示第1句.");
    Key(Qt::Key_F2);
    EXPECT_EQ(m_window->statusLine()->text().toStdString(), lesson + "共选择5句,正第1次朗读第1句.");
}

TEST_F(ReadingWindowTest, PanesShowThePieceTheWrittenSentenceAndTheNote)
{
    SelectAll();
    // A short sentence's fitted type runs a few dots past its pane: no scroll bar may appear for it.
    ASSERT_EQ(m_window->wholeSentencePane()->toPlainText(), QStringLiteral("Excuse me!"));
    for (QTextEdit* pane : {m_window->wholeSentencePane(), m_window->currentSentencePane()}) {
        EXPECT_FALSE(pane->verticalScrollBar()->isVisible());
        EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
    }
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    // From piece 1, three presses reach piece 4.
    Key(Qt::Key_PageDown); // piece 4 "handbag?" of "Is this your handbag?"
    EXPECT_EQ(m_window->currentSentencePane()->toPlainText(), QStringLiteral("handbag?"));
    QTextEdit* whole = m_window->wholeSentencePane();
    EXPECT_EQ(whole->toPlainText(), QStringLiteral("Is this your handbag?"));
    const QTextBlock block = whole->document()->firstBlock();
    // Walks the first block's fragments and returns the foreground colour of the one covering
    // `position`, or an invalid QColor when none does.
    auto colourAt = [&block](int position) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() <= position && position < fragment.position() + fragment.length()) {
                return fragment.charFormat().foreground().color();
            }
        }
        return QColor();
    };
    // "Is this your " covers positions 0 to 12, so position 0 lies in the blue surrounding
    // sentence.
    EXPECT_EQ(colourAt(0), QColor(0, 0, 255));  // the sentence around the piece
    // "handbag?" starts at 13, so position 14 lies in the red current piece.
    EXPECT_EQ(colourAt(14), QColor(255, 0, 0)); // the current piece
    EXPECT_TRUE(m_window->grammarPane()->toPlainText().isEmpty());
    // Back at piece 3, which has the note "一般疑问句".
    Key(Qt::Key_PageUp);
    EXPECT_EQ(m_window->currentSentencePane()->toPlainText(), QStringLiteral("Is this your "));
    EXPECT_EQ(m_window->grammarPane()->toPlainText(), QStringLiteral("一般疑问句"));
    // Showing moves the focus off the panes.
    EXPECT_FALSE(m_window->grammarPane()->hasFocus());
}

TEST_F(ReadingWindowTest, AnEditedNoteWithALineBreakSurvivesARestartAndMovesNoOtherNote)
{
    SelectAll();
    Key(Qt::Key_PageDown); // sentence 2, no note yet
    m_window->grammarPane()->setPlainText(QStringLiteral("Yes? 升调\n表示询问"));
    // Closing must write the edited note; it is then read back from the note file alone, with no
    // window open.
    Close();
    const notes::LessonNotes saved(Lesson());
    // The two-line note must stay in slot 2: slot 4 stays empty and 1, 3 and 5 keep their notes.
    const std::vector<std::string> expected{"感叹句", "Yes? 升调\n表示询问", "一般疑问句", "", "礼貌用语"};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(saved.NoteText(k), expected[static_cast<std::size_t>(k - 1)]) << k;
    }
    // Open(false) skips the idle step, so the restore's reading is kept and can be checked.
    Open(false); // reading resumes at the saved position, sentence 2
    EXPECT_TRUE(m_window->readingLoop().isReading());
    EXPECT_EQ(m_window->settings().nNowPlayNum, 2);
    EXPECT_EQ(m_window->grammarPane()->toPlainText(), QStringLiteral("Yes? 升调\n表示询问"));
}

TEST_F(ReadingWindowTest, HoveringAnItemShowsItsTextInTheStatusLine)
{
    // Row index 3 is the fourth row, "04 handbag^" on disk.
    const QPoint over = List()->RowRect(3).center();
    // A button-less mouse move sent straight to the list's viewport, so hovering needs no real
    // cursor.
    QMouseEvent hover(QEvent::MouseMove, QPointF(over), List()->viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &hover);
    EXPECT_EQ(m_window->statusLine()->text(), QStringLiteral("04 handbag?"));
    QTest::mouseMove(m_window->grammarPane()->viewport());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Moving over the grammar pane must bring back the lesson's status text.
    QApplication::sendEvent(m_window->grammarPane()->viewport(), &move);
    EXPECT_TRUE(m_window->statusLine()->text().startsWith(QStringLiteral("当前课文:")))
        << m_window->statusLine()->text().toStdString();
}

TEST(ReadingTimersTest, WaitsAreNeverShorterThanAskedAndTheWindowKeepsWorkingMeanwhile)
{
    using Wait = reading::IReadingClock::Wait;
    std::vector<Wait> ended;
    int polls = 0;
    // The first callback counts polls; the second records each wait kind that ends.
    ui::ReadingTimers timers([&] { ++polls; }, [&](Wait wait) { ended.push_back(wait); });
    for (const int ms : {2000, 3000}) {
        // Qt moves a coarse timer's wake-up to a nearby full second of the monotonic clock, so a
        // wait that starts just after one is where an early end would show.
        using namespace std::chrono;
        while (duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000 != 50) {
            QTest::qSleep(1);
        }
        // Each round starts with an empty record, so exactly one end is expected per wait.
        ended.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        timers.StartWait(Wait::Interval, ms);
        timers.StartPolling();
        // Fails if the wait has not ended within ms + 2000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.empty(); }, ms + 2000));
        timers.StopPolling();
        // E.g. a 2000 ms wait started at x.050 s must not end at the whole second x+2, only 1950
        // ms later.
        EXPECT_GE(elapsed.elapsed(), ms);
        EXPECT_EQ(ended, std::vector<Wait>{Wait::Interval});
    }
    // Polls are counted over both waits together.
    EXPECT_GT(polls, 10) << "the poll ran while the wait was pending";
}

TEST(ReadingTimersTest, ACancelledWaitNeverEndsAndARestartedOneEndsOnce)
{
    using Wait = reading::IReadingClock::Wait;
    std::vector<Wait> ended;
    ui::ReadingTimers timers([] {}, [&](Wait wait) { ended.push_back(wait); });
    // Trace: Interval at 100 ms and Settle at 150 ms start; Interval is cancelled; Settle is
    // restarted at 200 ms, replacing its 150 ms wait.
    timers.StartWait(Wait::Interval, 100);
    timers.StartWait(Wait::Settle, 150);
    timers.CancelWait(Wait::Interval);
    timers.StartWait(Wait::Settle, 200);
    // After 400 ms only the one Settle end may have been recorded, and no Interval end.
    QTest::qWait(400);
    EXPECT_EQ(ended, std::vector<Wait>{Wait::Settle});
    // Once its end has been reported, Settle is no longer waiting.
    EXPECT_FALSE(timers.isWaiting(Wait::Settle));
}

} // namespace
