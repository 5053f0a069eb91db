// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up restore in both modes, the open-text and open-topic commands, and the window's
// own commands: pane toggles, the full-screen view, colours and the title bar.
#include "CParlivoDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <vector>

#include <gtest/gtest.h>

#include "CProgressCtrlStart.h"
#include "CSelectSubjectDlg.h"
#include "CSelectTextDlg.h"
#include "FakeMediaPlayer.h"
#include "Gb18030.h"
#include "HelpDialog.h"
#include "QSettingsProfile.h"
#include "MainWindowTesting.h"
#include "TempFolder.h"
#include "TitleBar.h"
#include "WindowCommands.h"
#include "notes/LessonNotes.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::Gb18030;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

class WindowFixture : public testing::Test
{
protected:
    WindowFixture()
    {
        // Lesson 001 has five sentences and Lesson 002 has two; some tests add more files to the
        // same book.
        const fs::path one = fs::path("program") / "New Concept English Book 1";
        for (const char* title : {"01 Excuse me!", "02 Yes^", "03 He has lost it.", "04 Thanks.", "05 Bye."}) {
            m_folder.Write(one / "Lesson 001 Excuse me" / (std::string(title) + ".sau"));
        }
        for (const char* title : {"01 She has gone home.", "02 Where is it^"}) {
            m_folder.Write(one / "Lesson 002 Other" / (std::string(title) + ".sau"));
        }
    }

    // The program root with a trailing '/', so lesson paths are joined onto it by plain
    // concatenation.
    std::string Root() const { return (m_folder.path() / "program").string() + "/"; }
    std::string DefaultLesson() const { return Root() + library::NativeRelativePath(library::kDefaultLesson); }

    void Open(const std::string& profile)
    {
        m_window.reset(); // it saves into the profile it was given
        // The profile file is written before the window is made, so the new window reads it.
        m_folder.Write("profile.ini", profile);
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile, Root(), QSize(900, 640));
    }

    /// Answers the text dialog: the lesson at `row` of its lesson list, confirmed with `button`.
    static std::function<bool(ui::CSelectTextDlg&)> ChooseLesson(int row, ui::CSelectTextDlg::Button button)
    {
        // Picks the row, shows the dialog, clicks the given button and reports whether the dialog
        // was accepted.
        return [row, button](ui::CSelectTextDlg& dialog) {
            dialog.lessonBox()->setCurrentIndex(row);
            dialog.show();
            QTest::mouseClick(dialog.button(button), Qt::LeftButton);
            return dialog.result() == QDialog::Accepted;
        };
    }

    // The displayed text of every row of the sentence list, in order.
    QStringList ListTexts() const
    {
        QStringList texts;
        for (int row = 0; row < m_window->sentenceList()->count(); ++row) {
            texts << m_window->sentenceList()->rowText(row);
        }
        return texts;
    }

    /// Answers the next message box and returns its text. The timer belongs to the fixture, so
    /// one left waiting dies with its test instead of answering a later test's box.
    void AnswerNextMessage(QString* text)
    {
        // The timer's parent is m_answers, which is declared last and so destroyed first.
        auto* poll = new QTimer(&m_answers);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, text] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // Takes the first visible message box among the top-level widgets; until one
                // appears, the timer keeps polling every 5 ms.
                if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                    *text = box->text();
                    box->accept();
                    // One answer per call: after a box is answered the timer stops and is deleted.
                    poll->deleteLater();
                    poll->stop();
                    return;
                }
            }
        });
        poll->start();
    }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
    QObject m_answers;
};

TEST_F(WindowFixture, TextRestoreKeepsTheSavedPositionWithinTheLesson)
{
    // A saved position of 12 in a five-sentence lesson comes back as 5, the last sentence.
    Open("[kelvaro]\nnNowPlayNum=12\n");
    m_window->RestoreLastState();
    EXPECT_EQ(m_window->sentenceList()->count(), 5);
    EXPECT_TRUE(m_window->readingLoop().isReading());
    EXPECT_EQ(m_window->settings().nNowPlayNum, 5);
}

TEST_F(WindowFixture, TopicRestoreRunsTheSearchAgainWithHighlightsAndResumes)
{
    Open("[kelvaro]\nisSelectSubject=1\nnNowPlayNum=2\nstrSubjectBook=New Concept English Book 1\n"
         "strSubjectWord=has+\nstrSubjectGrammar=时态+现在完成时\nstrFullPath=" +
         DefaultLesson() + "\n");
    m_window->RestoreLastState();
    // The topic restore finishes asynchronously, so the test waits up to 20 s for it to end.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 20000));
    EXPECT_EQ(ListTexts(),
              (QStringList{QStringLiteral("03 He has lost it."), QStringLiteral("01 She has gone home.")}));
    EXPECT_TRUE(m_window->restoreProgress()->isHidden());
    EXPECT_TRUE(m_window->readingLoop().isReading());
    EXPECT_EQ(m_window->settings().nNowPlayNum, 2);
    for (int row = 0; row < 2; ++row) {
        const QString highlights =
            m_window->sentenceList()->model()->index(row, 0).data(ui::SentenceListModel::HighlightRole).toString();
        EXPECT_TRUE(highlights.endsWith(QStringLiteral("has?"))) << highlights.toStdString();
    }
    EXPECT_TRUE(m_window->statusLine()->text().startsWith(QStringLiteral("主题模式 主题词为:has+ 语法主题为:")));
    // Position 2 is the result from Lesson 002, so the pane names that lesson, with a '\' between
    // book and lesson.
    EXPECT_EQ(m_window->wholeSentencePane()->toPlainText(),
              QStringLiteral("Current Text:New Concept English Book 1\\Lesson 002 Other"));
}

TEST_F(WindowFixture, OpenTextSwitchesLessonAndStartsReading)
{
    Open("[kelvaro]\n");
    m_window->RestoreLastState();
    // Row 1 of the lesson list is Lesson 002, with its two sentences.
    m_window->runTextDialog = ChooseLesson(1, ui::CSelectTextDlg::kConfirmAndReadAllButton);
    m_window->OpenText();
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("01 She has gone home."), QStringLiteral("02 Where is it?")}));
    EXPECT_EQ(m_window->sentenceList()->SelectedRows().size(), 2u);
    EXPECT_TRUE(m_window->readingLoop().isReading());
    EXPECT_FALSE(m_window->settings().isSelectSubject);
    // The new note file holds one numbered empty line per sentence, each ending in CRLF.
    EXPECT_EQ(test::ReadBytes(library::NoteFileOf(m_window->settings().strFullPath)), "(1)\r\n(2)\r\n")
        << "a lesson without a note file gets one";
}

TEST_F(WindowFixture, OpeningALessonAfterAPauseReadsItsFirstSentenceInFull)
{
    // Three readings per sentence and no interval between them.
    Open("[kelvaro]\nnRepeatPlayNum=3\nnDuration=0\n");
    m_window->RestoreLastState();
    // Ending the first reading starts the second.
    m_player.Finish(); // the first reading ends; the second begins
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->readingLoop().repeatRound() == 2; }, 2000));
    QTest::mouseClick(m_window->button(ui::kPauseReadingCommand), Qt::LeftButton);
    m_window->runTextDialog = ChooseLesson(1, ui::CSelectTextDlg::kConfirmAndReadAllButton);
    m_window->OpenText();
    ASSERT_TRUE(m_window->readingLoop().isReading());
    // After the pause, the new lesson starts from the first reading of its first sentence instead
    // of the paused round 2.
    EXPECT_EQ(m_window->readingLoop().repeatRound(), 1);
    EXPECT_TRUE(m_window->statusLine()->text().endsWith(QStringLiteral("共选择2句,正第1次朗读第1句.")))
        << m_window->statusLine()->text().toStdString();
}

TEST_F(WindowFixture, TopicRestoreSearchesByTheParserWhenThatWasChosen)
{
    // A third sentence in the present perfect that the word "has" does not match.
    m_folder.Write(fs::path("program") / "New Concept English Book 1" / "Lesson 002 Other" /
                   "03 I have finished my homework..sau");
    // The word list is empty ("+"), so the parser search alone must find the three sentences,
    // including the new one.
    Open("[kelvaro]\nisSelectSubject=1\nisSearchByParser=1\nstrSubjectBook=New Concept English Book 1\n"
         "strSubjectWord=+\nstrSubjectGrammar=时态+现在完成时\nstrFullPath=" +
         DefaultLesson() + "\n");
    m_window->RestoreLastState();
    // The parser search gets up to 60 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 60000));
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("03 He has lost it."), QStringLiteral("01 She has gone home."),
                                        QStringLiteral("03 I have finished my homework.")}));
    EXPECT_TRUE(m_window->settings().isSearchByParser);
}

TEST_F(WindowFixture, TopicRestoreReadsWhatIsLeftAndNamesABookThatIsGone)
{
    // Two books are named: one exists and one does not.
    Open("[kelvaro]\nisSelectSubject=1\nstrSubjectBook=New Concept English Book 1/Gone Book\n"
         "strSubjectWord=has+\nstrSubjectGrammar=时态+现在完成时\nstrFullPath=" +
         DefaultLesson() + "\n");
    m_window->RestoreLastState();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 20000));
    EXPECT_EQ(ListTexts(),
              (QStringList{QStringLiteral("03 He has lost it."), QStringLiteral("01 She has gone home.")}));
    EXPECT_TRUE(m_window->readingLoop().isReading());
    // Reading goes on with the results from the existing book, and the status line names the
    // missing folder by its full path.
    EXPECT_TRUE(
        m_window->statusLine()->text().contains(QString::fromStdString("找不到课本文件夹: " + Root() + "Gone Book")))
        << m_window->statusLine()->text().toStdString();
}

TEST_F(WindowFixture, ALessonThatCannotBeListedSaysWhatIsWrongAndWhere)
{
    const std::string book = Root() + "New Concept English Book 1";
    // A missing book folder and a missing lesson folder inside an existing book each give a
    // different message with the full path.
    const std::pair<std::string, std::string> cases[] = {
        {Root() + "Gone Book/Lesson 001 X", "找不到课本文件夹: " + Root() + "Gone Book"},
        {book + "/Lesson 009 X", "找不到课文文件夹: " + book + "/Lesson 009 X"},
    };
    for (const auto& [lesson, message] : cases) {
        Open("[kelvaro]\nstrFullPath=" + lesson + "\n");
        m_window->RestoreLastState();
        EXPECT_EQ(m_window->sentenceList()->count(), 0);
        EXPECT_TRUE(m_window->statusLine()->text().contains(QString::fromStdString(message)))
            << m_window->statusLine()->text().toStdString();
    }
    // A lesson that can be listed again clears the message.
    m_window->runTextDialog = ChooseLesson(0, ui::CSelectTextDlg::kConfirmButton);
    // Row 0 is Lesson 001, with five sentences.
    m_window->OpenText();
    EXPECT_EQ(m_window->sentenceList()->count(), 5);
    EXPECT_FALSE(m_window->statusLine()->text().contains(QStringLiteral("找不到")));
}

TEST_F(WindowFixture, UnusualSentenceFileNamesWorkInTextAndTopicMode)
{
    // A file name holding '\\' and one in GBK, as an archive made on Windows leaves them.
    const fs::path lesson = fs::path("program") / "New Concept English Book 1" / "Lesson 003 Odd";
    // On Linux the backslash is an ordinary character in the file name; the title ends in '.',
    // hence the double dot before ".sau".
    m_folder.Write(lesson / "01 Either\\or..sau", "either");
    // The file name is written in GB18030 bytes.
    m_folder.Write(lesson / ("02 " + Gb18030("狗") + " dog..sau"), "dog");
    const std::string lessonPath = Root() + "New Concept English Book 1/Lesson 003 Odd";
    // For each of the two sentences, checks that neither the player nor the loop reports a
    // problem, then moves on with PageDown.
    auto readsBothWithoutProblem = [this] {
        for (int step = 0; step < 2; ++step) {
            EXPECT_EQ(m_player.lastError, "") << "reading " << step;
            EXPECT_EQ(m_window->readingLoop().problem(), "") << "reading " << step;
            QTest::keyClick(m_window->sentenceList(), Qt::Key_PageDown);
        }
    };

    Open("[kelvaro]\nstrFullPath=" + lessonPath + "\n");
    m_window->RestoreLastState();
    EXPECT_EQ(ListTexts(), (QStringList{QStringLiteral("01 Either\\or."), QStringLiteral("02 狗 dog.")}));
    readsBothWithoutProblem();

    // Topic mode: all of book 1; the two odd sentences are the last results.
    Open("[kelvaro]\nisSelectSubject=1\nnNowPlayNum=8\nstrSubjectBook=New Concept English Book 1\n"
         "strSubjectWord=+\nstrSubjectGrammar=所有+所有+所有\nstrFullPath=" +
         lessonPath + "\n");
    m_window->RestoreLastState();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->restoring(); }, 20000));
    ASSERT_EQ(m_window->sentenceList()->count(), 9);
    // mid(7) keeps the last two of the nine results.
    EXPECT_EQ(ListTexts().mid(7), (QStringList{QStringLiteral("01 Either\\or."), QStringLiteral("02 狗 dog.")}));
    EXPECT_EQ(m_window->wholeSentencePane()->toPlainText(),
              QStringLiteral("Current Text:New Concept English Book 1\\Lesson 003 Odd"));
    m_window->grammarPane()->setPlainText(QStringLiteral("either … or"));
    readsBothWithoutProblem();
    QString message;
    // Catches any message box raised on closing; none may appear.
    AnswerNextMessage(&message);
    m_window->close();
    QTest::qWait(20);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    // The note, which holds a non-ASCII character, is saved in GB18030 with CRLF endings.
    EXPECT_EQ(test::ReadBytes(library::NoteFileOf(lessonPath)), Gb18030("(1)either … or\r\n(2)\r\n"));
}

TEST_F(WindowFixture, OpenTopicFromTheLargePaneTakesTheSelectedWord)
{
    Open("[kelvaro]\n");
    m_window->RestoreLastState();
    QString allWords;
    QString grammar;
    // Records the dialog's prefilled word and grammar fields, then returns false, so no topic
    // search follows.
    m_window->runTopicDialog = [&](ui::CSelectSubjectDlg& dialog) {
        allWords = dialog.allWordsEdit()->text();
        grammar = dialog.parentBox()->currentText() + QLatin1Char('+') + dialog.childBox()->currentText();
        return false;
    };
    QString message;
    AnswerNextMessage(&message);
    m_window->currentSentencePane()->setFocus();
    QTextEdit* pane = m_window->currentSentencePane();
    pane->setPlainText(QStringLiteral("Would you"));
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::Start);
    // Selects the first word, "Would".
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    // Emits the pane's context-menu signal directly, so the menu is built without a real
    // right-click.
    QMetaObject::invokeMethod(pane, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
    QMenu* menu = pane->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // Triggers only the action whose data is the topic-of-selection command.
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == ui::kTopicOfSelectionCommand) {
            action->trigger();
        }
    }
    // The selected word arrives lowercased.
    EXPECT_EQ(allWords, QStringLiteral("would"));
    EXPECT_EQ(grammar, QStringLiteral("所有+所有"));
}

TEST_F(WindowFixture, PaneTogglesAndTheFullScreenView)
{
    Open("[kelvaro]\n");
    m_window->RestoreLastState();
    // F5 hides the list, and the current pane moves to the left edge at x = 10.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F5);
    EXPECT_FALSE(m_window->sentenceList()->isVisible());
    EXPECT_EQ(m_window->currentSentencePane()->geometry().left(), 10);
    // F8 gives the full view: the current pane fills the client area and the status line is
    // hidden.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F8);
    EXPECT_EQ(m_window->currentSentencePane()->geometry(), m_window->clientArea()->rect());
    EXPECT_FALSE(m_window->statusLine()->isVisible());
    // F5 in the full view changes only the flag; leaving the view shows the new state.
    QTest::keyClick(m_window->currentSentencePane(), Qt::Key_F5);
    EXPECT_TRUE(m_window->paneState().showList);
    EXPECT_FALSE(m_window->sentenceList()->isVisible());
    QTest::keyClick(m_window->currentSentencePane(), Qt::Key_F8);
    EXPECT_TRUE(m_window->sentenceList()->isVisible());
    EXPECT_TRUE(m_window->statusLine()->isVisible());
    // A double-click on the grammar pane hides it.
    QTest::mouseDClick(m_window->grammarPane()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(m_window->grammarPane()->isVisible());
}

TEST_F(WindowFixture, F1OpensTheHelpPageWhereverTheFocusIs)
{
    Open("[kelvaro]\n");
    m_window->RestoreLastState();
    // F1 is pressed once from the list and once from the grammar pane.
    for (QWidget* focus : std::vector<QWidget*>{m_window->sentenceList(), m_window->grammarPane()}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        auto* help = m_window->findChild<ui::HelpWindow*>();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        // The help window must not be modal.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        help->close();
        // Pending deferred deletions are processed before the next round's findChild.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowFixture, ClientColoursCancelledTakeTheButtonFace)
{
    Open("[kelvaro]\n");
    m_window->commands().Run(32796);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const settings::Rgb entry = m_window->settings().colorTable[settings::kClientBackground];
    // After the command, the client background takes the palette's button colour, the status text
    // is black, and isColorClient is cleared.
    EXPECT_EQ(QColor(entry.red, entry.green, entry.blue), face);
    EXPECT_EQ(m_window->settings().colorTable[settings::kStatusText], (settings::Rgb{0, 0, 0}));
    EXPECT_FALSE(m_window->settings().isColorClient);
}

TEST_F(WindowFixture, CancellingTheTitleColourTellsOnlyWhenItWasSet)
{
    Open("[kelvaro]\nisColorTitle=1\n");
    EXPECT_TRUE(m_window->titleBar()->isColored());
    QString message;
    AnswerNextMessage(&message);
    // With the title colour set, the command must report that it was removed, in a message box.
    m_window->commands().Run(ui::kCancelTitleColorCommand);
    EXPECT_EQ(message, QStringLiteral("已取消标题栏颜色"));
    EXPECT_FALSE(m_window->titleBar()->isColored());
    message.clear();
    AnswerNextMessage(&message);
    // Run again with nothing set, it must raise no box; the 20 ms wait gives the 5 ms poll time to
    // find one if there is one.
    m_window->commands().Run(ui::kCancelTitleColorCommand);
    QTest::qWait(20);
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(WindowFixture, MenusHoldTheirCommandsWithIcons)
{
    Open("[kelvaro]\n");
    std::unique_ptr<QMenu> client(m_window->commands().CreateClientMenu(m_window.get()));
    QStringList texts;
    for (QAction* action : client->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
            // Each non-separator action must carry an icon.
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }
    // Texts include their '&' mnemonics and, after a tab, the shortcut key.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("取消窗口界面颜色(&Q)"), QStringLiteral("设置窗口界面颜色(&C)"),
                                  QStringLiteral("设置语法窗口颜色(&D)"), QStringLiteral("列表框显示开关(&L)\tF5"),
                                  QStringLiteral("语法框显示开关(&G)\tF6"), QStringLiteral("整句框显示开关(&W)\tF7"),
                                  QStringLiteral("生词本(&B)\tCtrl+B"), QStringLiteral("帮助系统")}));
    std::unique_ptr<QMenu> system(m_window->commands().CreateSystemMenu(m_window.get()));
    QList<int> ids;
    for (QAction* action : system->actions()) {
        if (!action->isSeparator()) {
            ids << action->data().toInt();
        }
    }
    // The system menu's non-separator actions, checked by command id and in this order.
    EXPECT_EQ(ids, (QList<int>{ui::kRestoreCommand, ui::kMoveCommand, ui::kSizeCommand, ui::kMinimizeCommand,
                               ui::kMaximizeCommand, 1202, 1203, 1201, 1204, ui::kCloseCommand}));
}

} // namespace
