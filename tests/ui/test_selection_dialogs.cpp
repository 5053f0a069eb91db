// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSelectSubjectDlg.h"
#include "CSelectTextDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

/// A small library: two lessons in the first book, one in the second, an empty third book.
class LibraryFixture : public testing::Test
{
protected:
    // Builds the library inside the temporary folder, giving book 1 seven sentences over two
    // lessons and book 2 one; each ".sau" file name is one sentence as the dialogs show it.
    LibraryFixture()
    {
        const fs::path one = fs::path("New Concept English Book 1");
        for (const char* title : {"01 A^.sau", "02 B.sau", "03 C has gone.sau", "04 D.sau", "05 E.sau"}) {
            m_folder.Write(one / "Lesson 001 First" / title);
        }
        for (const char* title : {"01 He has seen it..sau", "02 No.sau"}) {
            m_folder.Write(one / "Lesson 002 Second" / title);
        }
        // A plain file beside the lesson folders, which the dialog must not count as a lesson, as
        // the first test expects.
        m_folder.Write(one / "Lesson 001.txt");
        m_folder.Write(fs::path("New Concept English Book 2") / "Lesson 005 Fifth" / "01 She has left..sau");
        // Book 3 gets a folder but no file at all, so it exists in the library yet holds no
        // lessons.
        fs::create_directories(m_folder.path() / "New Concept English Book 3");
    }
    // Full path of a lesson folder under the temporary library root, as a string, the form both
    // dialogs take and hand back.
    std::string Lesson(const std::string& book, const std::string& lesson) const
    {
        return (m_folder.path() / book / lesson).string();
    }
    // Collects every row's text in order, so a whole list can be checked with one comparison.
    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            texts << list->item(row)->text();
        }
        return texts;
    }
    // The same for a model-backed view, reading the display data of column 0 in each row.
    static QStringList Texts(const QListView* list)
    {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            texts << list->model()->index(row, 0).data().toString();
        }
        return texts;
    }
    // Sends one press and release of the key to the widget, used to check which keys may close a
    // dialog.
    static void Press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }

    TempFolder m_folder;
};

TEST_F(LibraryFixture, TextDialogListsBooksLessonsAndSentences)
{
    // Opened on a lesson folder, the dialog selects its book and lesson and fills the sentence
    // list at once, with no further call.
    ui::CSelectTextDlg dialog(Lesson("New Concept English Book 1", "Lesson 001 First"), library::BookList());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lectoria课文选择"));
    // Nine entries although only three books exist on disk: the book box lists every book of
    // library::BookList(), whether the library holds it or not.
    EXPECT_EQ(dialog.bookBox()->count(), 9);
    EXPECT_EQ(dialog.bookBox()->currentText(), QStringLiteral("New Concept English Book 1"));
    EXPECT_EQ(dialog.lessonBox()->count(), 2) << "Lesson 001.txt is not a lesson";
    EXPECT_EQ(dialog.lessonBox()->currentText(), QStringLiteral("Lesson 001 First"));
    // Sentence names drop the ".sau" extension, and the '^' stored in the file name is shown as
    // '?'.
    EXPECT_EQ(Texts(dialog.sentenceList()),
              (QStringList{QStringLiteral("01 A?"), QStringLiteral("02 B"), QStringLiteral("03 C has gone"),
                           QStringLiteral("04 D"), QStringLiteral("05 E")}));

    // Changing the lesson updates strFullPath and the sentence list straight away, before any
    // confirm.
    dialog.lessonBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.strFullPath(), Lesson("New Concept English Book 1", "Lesson 002 Second"));
    EXPECT_EQ(dialog.sentenceList()->count(), 2);

    // Changing the book selects a lesson of the new book, here its only one, and refills the
    // sentences from it.
    dialog.bookBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.strFullPath(), Lesson("New Concept English Book 2", "Lesson 005 Fifth"));
    EXPECT_EQ(Texts(dialog.sentenceList()), QStringList{QStringLiteral("01 She has left.")});
}

TEST_F(LibraryFixture, TextDialogBookWithoutLessonsCannotBeConfirmed)
{
    ui::CSelectTextDlg dialog(Lesson("New Concept English Book 1", "Lesson 001 First"), library::BookList());
    // Index 2 is book 3, whose folder has no lessons, so both lists end up empty.
    dialog.bookBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.lessonBox()->count(), 0);
    EXPECT_EQ(dialog.sentenceList()->count(), 0);
    dialog.show();
    // With no lesson chosen the read-all confirm is refused: the dialog stays shown and its result
    // remains Rejected, the value a QDialog keeps until it is closed.
    QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kConfirmAndReadAllButton), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LibraryFixture, TextDialogKeepsItsLibraryRootAfterABookWithoutLessonsOrAMissingBook)
{
    ui::CSelectTextDlg dialog(Lesson("New Concept English Book 1", "Lesson 001 First"), library::BookList());
    QStringList told;
    // Replaces the dialog's way of telling the user with a collector, so reports can be counted
    // without a modal message box blocking the test.
    dialog.tellUser = [&told](const QString& text) { told << text; };
    // Book 3 has no lessons, books 4 to 9 are not in the library at all; each choice is followed
    // by one of a real book, which must list its lessons again.
    const int detours[] = {2, 2, 4, 2, 8};
    // Each pass checks that an empty or missing book clears both lists, and that going back to
    // book 2 rebuilds them from the same library root rather than from the detour's path.
    for (const int detour : detours) {
        dialog.bookBox()->setCurrentIndex(detour);
        EXPECT_EQ(dialog.lessonBox()->count(), 0) << detour;
        EXPECT_EQ(dialog.sentenceList()->count(), 0) << detour;
        dialog.bookBox()->setCurrentIndex(1);
        EXPECT_EQ(dialog.lessonBox()->currentText(), QStringLiteral("Lesson 005 Fifth")) << "after book " << detour;
        EXPECT_EQ(dialog.strFullPath(), Lesson("New Concept English Book 2", "Lesson 005 Fifth"));
        EXPECT_EQ(Texts(dialog.sentenceList()), QStringList{QStringLiteral("01 She has left.")});
    }
    // Only the missing books were reported, each by its name and folder.
    ASSERT_EQ(told.size(), 2);
    // Index 4 is the first missing book chosen, since detour 4 comes before detour 8; its expected
    // folder is the library root joined with the book's name, which also shows that the root
    // survived the detours.
    const QString missing =
        QString::fromStdString((m_folder.path() / dialog.bookBox()->itemText(4).toStdString()).string());
    EXPECT_TRUE(told[0].contains(QStringLiteral("课文库中没有这本课本"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(missing)) << told[0].toStdString();

    // A lesson chosen after the detours belongs to the same library.
    dialog.bookBox()->setCurrentIndex(0);
    // Index 1 of book 1 is "Lesson 002 Second", so the path must still point into the temporary
    // library.
    dialog.lessonBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.strFullPath(), Lesson("New Concept English Book 1", "Lesson 002 Second"));
    dialog.show();
    QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kConfirmButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LibraryFixture, TextDialogConfirmHandsBackTheLessonAndHowToStart)
{
    const std::string lesson = Lesson("New Concept English Book 1", "Lesson 001 First");
    ui::CSelectTextDlg dialog(lesson, library::BookList());
    dialog.show();
    // The read-all confirm accepts and sets selectAndRead; the plain confirm further down accepts
    // with it false, and both hand back the lesson path unchanged.
    QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kConfirmAndReadAllButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.selectAndRead());
    EXPECT_EQ(dialog.strFullPath(), lesson);

    const std::string second = Lesson("New Concept English Book 1", "Lesson 002 Second");
    ui::CSelectTextDlg other(second, library::BookList());
    other.show();
    QTest::mouseClick(other.button(ui::CSelectTextDlg::kConfirmButton), Qt::LeftButton);
    EXPECT_FALSE(other.selectAndRead());
    EXPECT_EQ(other.strFullPath(), second);
}

TEST_F(LibraryFixture, TextDialogSetFolderAndKeys)
{
    // A path outside the library selects no book, which leaves index -1, and lists no lessons.
    ui::CSelectTextDlg dialog(Lesson("Nowhere", "Lesson 1 x"), library::BookList());
    EXPECT_EQ(dialog.lessonBox()->count(), 0);
    EXPECT_EQ(dialog.bookBox()->currentIndex(), -1);
    // Replaces the folder chooser so the Set Folder button picks book 2's lesson without opening a
    // file dialog.
    dialog.pickFolder = [this] {
        return QString::fromStdString(Lesson("New Concept English Book 2", "Lesson 005 Fifth"));
    };
    dialog.show();
    QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kSetFolderButton), Qt::LeftButton);
    EXPECT_EQ(dialog.bookBox()->currentText(), QStringLiteral("New Concept English Book 2"));
    EXPECT_EQ(dialog.sentenceList()->count(), 1);
    // Neither Escape nor Return closes the dialog; only the Exit button does, and that rejects it.
    Press(&dialog, Qt::Key_Escape);
    Press(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kExitButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Builds the topic dialog's input for a library at root, opened on book 1's first lesson; books is
// a '/'-separated list of book names to preselect, and grammar holds a parent, a child and an
// optional grandchild topic joined by '+'.
ui::TopicSearchInput Input(const std::string& root, const std::string& books, const std::string& grammar)
{
    ui::TopicSearchInput input;
    input.strFullPath = root + "/New Concept English Book 1/Lesson 001 First";
    input.bookList = library::BookList();
    input.strSubjectBook = books;
    // The two word fields joined by '+', here both empty; the next test shows "Cat/dog+bird" split
    // into all-words "Cat/dog" and any-words "bird".
    input.strSubjectWord = "+";
    input.strSubjectGrammar = grammar;
    return input;
}

TEST_F(LibraryFixture, TopicDialogOpensWithTheLastChoice)
{
    ui::TopicSearchInput input = Input(
        m_folder.path().string(), "New Concept English Book 1/New Concept English Book 3", "代词+主格人称代词+she");
    input.strSubjectWord = "Cat/dog+bird";
    ui::CSelectSubjectDlg dialog(input);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lectoria主题选择"));
    QStringList selected;
    // Reads the preselected books back from the list's selection, in list order.
    for (QListWidgetItem* item : dialog.booksBox()->selectedItems()) {
        selected << item->text();
    }
    EXPECT_EQ(selected, (QStringList{QStringLiteral("New Concept English Book 1"),
                                     QStringLiteral("New Concept English Book 3")}));
    EXPECT_EQ(dialog.allWordsEdit()->text(), QStringLiteral("Cat/dog"));
    EXPECT_EQ(dialog.anyWordsEdit()->text(), QStringLiteral("bird"));
    EXPECT_EQ(dialog.parentBox()->currentText(), QStringLiteral("代词"));
    EXPECT_EQ(dialog.childBox()->currentText(), QStringLiteral("主格人称代词"));
    EXPECT_EQ(dialog.grandchildBox()->currentText(), QStringLiteral("she"));
    // The mark box starts hidden.
    EXPECT_TRUE(dialog.markBox()->isHidden());

    // A two-part selection leaves the grandchild box empty.
    ui::CSelectSubjectDlg twoParts(Input(m_folder.path().string(), "", "时态+现在完成时"));
    EXPECT_EQ(twoParts.childBox()->currentText(), QStringLiteral("现在完成时"));
    EXPECT_EQ(twoParts.grandchildBox()->count(), 0);

    // A new parent selects its first real child and refills the grandchildren.
    twoParts.parentBox()->setCurrentIndex(twoParts.parentBox()->findText(QStringLiteral("代词")));
    EXPECT_EQ(twoParts.childBox()->currentText(), QStringLiteral("主格人称代词"));
    EXPECT_EQ(twoParts.grandchildBox()->currentText(), QStringLiteral("所有"));
}

TEST_F(LibraryFixture, TopicDialogWithoutBooksShowsTheReminder)
{
    // No book is preselected, so a search has to stop at the reminder instead of searching.
    ui::CSelectSubjectDlg dialog(Input(m_folder.path().string(), "", "所有+所有+所有"));
    dialog.show();
    QString shown;
    // The zero-delay timer runs once events are processed, which here happens inside the modal box
    // that RunSearch shows; accepting the box lets RunSearch return.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                shown = box->windowTitle() + QLatin1Char('|') + box->text();
                box->accept();
            }
        }
    });
    dialog.RunSearch();
    // Title and text are joined by '|', so one comparison checks both.
    EXPECT_EQ(shown, QStringLiteral("Lectoria课本选择提醒|请选择课本,可多选,方法是鼠标左键单击相应课本项目."));
    // After the reminder there are no results and the dialog is still open.
    EXPECT_EQ(dialog.resultsBox()->model()->rowCount(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LibraryFixture, TopicDialogSearchesAndHandsBackResults)
{
    ui::CSelectSubjectDlg dialog(
        Input(m_folder.path().string(), "New Concept English Book 1/New Concept English Book 2", "时态+现在完成时"));
    dialog.show();
    // The search finishes asynchronously, so the spy waits up to 20 seconds for searchFinished.
    QSignalSpy finished(&dialog, &ui::CSelectSubjectDlg::searchFinished);
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kSearchButton), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    // Three matches: the two present-perfect sentences of book 1 and the one of book 2, each shown
    // as book, lesson and sentence joined by backslashes.
    EXPECT_EQ(Texts(dialog.resultsBox()),
              (QStringList{QStringLiteral("New Concept English Book 1\\Lesson 001 First\\03 C has gone"),
                           QStringLiteral("New Concept English Book 1\\Lesson 002 Second\\01 He has seen it."),
                           QStringLiteral("New Concept English Book 2\\Lesson 005 Fifth\\01 She has left.")}));
    // Return and Escape do not close this dialog either, even with results listed.
    Press(&dialog, Qt::Key_Return);
    Press(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kConfirmAndReadAllButton), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.selectAndRead());
    // The getters give back the choices in the same encoded forms the input used, so they can be
    // stored and handed in again next time.
    EXPECT_EQ(dialog.strSubjectBook(), "New Concept English Book 1/New Concept English Book 2");
    EXPECT_EQ(dialog.strSubjectWord(), "+");
    EXPECT_EQ(dialog.strSubjectGrammar(), "时态+现在完成时");
    // Asserted first, so that indexing highlightWords()[0] only happens with results present.
    ASSERT_EQ(dialog.resultItems().size(), 3u);
    EXPECT_FALSE(dialog.highlightWords()[0].empty());
}

TEST_F(LibraryFixture, TopicDialogNamesTheBooksItCouldNotReadAndKeepsTheRest)
{
    // Book 4 is one of the books every library offers, but this library does not hold it.
    ui::CSelectSubjectDlg dialog(
        Input(m_folder.path().string(), "New Concept English Book 2/New Concept English Book 4", "时态+现在完成时"));
    dialog.show();
    QSignalSpy finished(&dialog, &ui::CSelectSubjectDlg::searchFinished);
    // RunSearch starts the same search that the Search button does.
    dialog.RunSearch();
    ASSERT_TRUE(finished.wait(20000));
    // The book that cannot be read is skipped, and book 2's sentence is still found.
    EXPECT_EQ(Texts(dialog.resultsBox()),
              (QStringList{QStringLiteral("New Concept English Book 2\\Lesson 005 Fifth\\01 She has left.")}));
    EXPECT_TRUE(dialog.problemLine()->isVisible());
    // The problem line names the missing book by its full folder path under the library root.
    EXPECT_EQ(dialog.problemLine()->text().toStdString(),
              "找不到课本文件夹: " + (m_folder.path() / "New Concept English Book 4").string());

    // A search that reads everything clears the message.
    dialog.booksBox()
        ->findItems(QStringLiteral("New Concept English Book 4"), Qt::MatchExactly)
        .front()
        ->setSelected(false);
    // The same spy is reused; wait() returns on the next emission after this call.
    dialog.RunSearch();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(dialog.problemLine()->isVisible());
    EXPECT_EQ(Texts(dialog.resultsBox()).size(), 1);
}

/// The count a topic box shows beside an entry, or -1 when it shows none.
long long CountBeside(const QComboBox* box, const QString& name)
{
    // findText gives -1 for a name the box lacks, and itemData at -1 is an invalid QVariant, so a
    // missing entry also reads as -1.
    const QVariant count = box->itemData(box->findText(name), ui::CSelectSubjectDlg::kCountRole);
    return count.isValid() ? static_cast<long long>(count.toULongLong()) : -1;
}

TEST_F(LibraryFixture, TopicDialogShowsEveryTopicsCountForTheChosenBooksAndCountsAgainWhenALessonChanges)
{
    ui::CSelectSubjectDlg dialog(Input(m_folder.path().string(), "New Concept English Book 1", "时态+现在完成时"));
    // Counts are computed after the dialog is shown and announced by countsShown, so the test
    // waits for that signal.
    QSignalSpy shown(&dialog, &ui::CSelectSubjectDlg::countsShown);
    dialog.show();
    ASSERT_TRUE(shown.wait(20000));
    // The same numbers a search finds: "03 C has gone" and "01 He has seen it.".
    EXPECT_EQ(CountBeside(dialog.childBox(), QStringLiteral("现在完成时")), 2);
    EXPECT_EQ(CountBeside(dialog.childBox(), QStringLiteral("过去完成时")), 0);
    // 7 is every sentence of book 1: five in lesson 001 plus two in lesson 002.
    EXPECT_EQ(CountBeside(dialog.childBox(), QStringLiteral("所有")), 7);
    EXPECT_EQ(CountBeside(dialog.parentBox(), QStringLiteral("时态")), -1)
        << "a parent's count would be every sentence";
    // The count is kept in its own item role, so the entry's text remains the plain topic name.
    EXPECT_EQ(dialog.childBox()->currentText(), QStringLiteral("现在完成时")) << "the entry's text stays the name";
    EXPECT_TRUE(dialog.countLine()->text().contains(QStringLiteral("2 句")));

    // "所有" everywhere is every sentence.
    dialog.parentBox()->setCurrentIndex(dialog.parentBox()->findText(QStringLiteral("所有")));
    // With every topic level set to the catch-all entry, the count line reports all seven
    // sentences.
    EXPECT_TRUE(dialog.countLine()->text().contains(QStringLiteral("7 句")))
        << dialog.countLine()->text().toStdString();

    // Another parent's children get their counts at once, from the same count.
    dialog.parentBox()->setCurrentIndex(dialog.parentBox()->findText(QStringLiteral("句型")));
    // Only non-negative is checked: the children of the new parent carry counts at once, whatever
    // their values.
    EXPECT_GE(CountBeside(dialog.childBox(), QStringLiteral("一般疑问句")), 0);

    // Choosing a second book counts both.
    dialog.parentBox()->setCurrentIndex(dialog.parentBox()->findText(QStringLiteral("时态")));
    // Selecting a second book starts a new count, so the spy waits for another countsShown.
    dialog.booksBox()
        ->findItems(QStringLiteral("New Concept English Book 2"), Qt::MatchExactly)
        .front()
        ->setSelected(true);
    ASSERT_TRUE(shown.wait(20000));
    // 3 is the two sentences of book 1 plus "She has left." from book 2.
    EXPECT_EQ(CountBeside(dialog.childBox(), QStringLiteral("现在完成时")), 3);

    // A sentence added to a lesson is counted when the dialog opens next.
    m_folder.Write(fs::path("New Concept English Book 2") / "Lesson 005 Fifth" / "02 We have won..sau");
    // A new dialog is opened so the added file is read; 4 is the earlier 3 plus "We have won.".
    ui::CSelectSubjectDlg again(
        Input(m_folder.path().string(), "New Concept English Book 1/New Concept English Book 2", "时态+现在完成时"));
    QSignalSpy shownAgain(&again, &ui::CSelectSubjectDlg::countsShown);
    again.show();
    ASSERT_TRUE(shownAgain.wait(20000));
    EXPECT_EQ(CountBeside(again.childBox(), QStringLiteral("现在完成时")), 4);

    // No book chosen: no counts and no line.
    again.booksBox()->clearSelection();
    // No signal is awaited here, so a fixed 400 ms pause lets the dialog react to the cleared
    // selection before checking.
    QTest::qWait(400);
    EXPECT_EQ(CountBeside(again.childBox(), QStringLiteral("现在完成时")), -1);
    EXPECT_FALSE(again.countLine()->isVisible());
}

TEST_F(LibraryFixture, TopicDialogSearchesByTheParserWhatTheRulesMissAndKeepsTheChoice)
{
    // A present-perfect sentence using "have finished", which the word-list rule does not match
    // but the parser does.
    m_folder.Write(fs::path("New Concept English Book 2") / "Lesson 005 Fifth" / "02 I have finished my homework..sau");
    ui::TopicSearchInput input = Input(m_folder.path().string(), "New Concept English Book 2", "时态+现在完成时");
    input.isSearchByParser = true;
    ui::CSelectSubjectDlg dialog(input);
    // parsesReady is emitted once the chosen books are parsed; this can take long, hence the
    // 60-second wait, with the parse line printed on failure.
    QSignalSpy ready(&dialog, &ui::CSelectSubjectDlg::parsesReady);
    QSignalSpy finished(&dialog, &ui::CSelectSubjectDlg::searchFinished);
    dialog.show();
    EXPECT_TRUE(dialog.byParserButton()->isChecked());
    ASSERT_TRUE(ready.wait(60000)) << dialog.parseLine()->text().toStdString();
    EXPECT_TRUE(dialog.parseLine()->isVisible());
    EXPECT_EQ(dialog.parseLine()->text(), QStringLiteral("所选课本的句子都已完成句法分析"));
    // The counts follow the chosen way: the parser finds both sentences where the word list sees
    // only "has left"; a topic the parser does not cover keeps the rules' count.
    // The counts beside the topics may show a moment before the line under them is written.
    EXPECT_TRUE(QTest::qWaitFor(
        [&dialog] {
            // Polls until both the count beside the topic and the count line agree, because the
            // two may be updated at different moments.
            return CountBeside(dialog.childBox(), QStringLiteral("现在完成时")) == 2 &&
                   dialog.countLine()->text() == QStringLiteral("不计主题词,按句法分析所选课本中有 2 句属于此主题");
        },
        20000))
        << dialog.countLine()->text().toStdString();

    // A search by the parser returns both present-perfect sentences of book 2.
    dialog.RunSearch();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(
        Texts(dialog.resultsBox()),
        (QStringList{QStringLiteral("New Concept English Book 2\\Lesson 005 Fifth\\01 She has left."),
                     QStringLiteral("New Concept English Book 2\\Lesson 005 Fifth\\02 I have finished my homework.")}));

    // The word-list rule for the tense does not see "have finished", and its count says so.
    QTest::mouseClick(dialog.byRulesButton(), Qt::LeftButton);
    // Switching back to the rules hides the parse line at once.
    EXPECT_FALSE(dialog.parseLine()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor(
        [&dialog] {
            return CountBeside(dialog.childBox(), QStringLiteral("现在完成时")) == 1 &&
                   dialog.countLine()->text() == QStringLiteral("不计主题词,所选课本中有 1 句属于此主题");
        },
        20000))
        << dialog.countLine()->text().toStdString();
    // Searching by the rules finds only "She has left.", the same 1 the count showed.
    dialog.RunSearch();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Texts(dialog.resultsBox()),
              (QStringList{QStringLiteral("New Concept English Book 2\\Lesson 005 Fifth\\01 She has left.")}));
    // Confirming stores the way of searching, so isSearchByParser reports the rules chosen last.
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kConfirmButton), Qt::LeftButton);
    EXPECT_FALSE(dialog.isSearchByParser());
}

// What the learner points at stays put: counts, the parser's progress, a search and its
// problems come and go in lines kept for them, and the left column keeps its width.
TEST_F(LibraryFixture, TopicDialogKeepsItsControlsInPlaceAndSaysHowManySentencesItFound)
{
    // Opened with no book chosen, so choosing one is part of the test.
    ui::CSelectSubjectDlg dialog(Input(m_folder.path().string(), "", "时态+现在完成时"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Controls whose position and size must stay the same through every step below.
    const std::vector<std::pair<const char*, QWidget*>> watched = {
        {"books", dialog.booksBox()},
        {"parent topic", dialog.parentBox()},
        {"child topic", dialog.childBox()},
        {"grandchild topic", dialog.grandchildBox()},
        {"by parser", dialog.byParserButton()},
        {"search", dialog.button(ui::CSelectSubjectDlg::kSearchButton)},
        {"confirm", dialog.button(ui::CSelectSubjectDlg::kConfirmAndReadAllButton)},
        {"results", dialog.resultsBox()},
    };
    // Processes pending events first so any layout change is applied before measuring; each
    // rectangle is in dialog coordinates.
    const auto places = [&] {
        QApplication::processEvents();
        std::vector<QRect> rects;
        for (const auto& [name, widget] : watched) {
            rects.emplace_back(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        }
        return rects;
    };
    // The baseline is taken right after the window is exposed.
    const std::vector<QRect> opened = places();
    // Compares each control with the baseline, naming the control and the step in any failure.
    const auto expectUnmoved = [&](const char* after) {
        const std::vector<QRect> now = places();
        for (std::size_t i = 0; i < watched.size(); ++i) {
            EXPECT_EQ(now[i], opened[i]) << watched[i].first << " after " << after;
        }
    };
    // The progress bar stays hidden until a search runs.
    EXPECT_FALSE(dialog.progress()->isVisible()) << "no empty bar while nothing is searched";

    QSignalSpy shown(&dialog, &ui::CSelectSubjectDlg::countsShown);
    QListWidget* books = dialog.booksBox();
    // A real click at the centre of the book's row, so the selection goes through the view the way
    // a user's would.
    QTest::mouseClick(books->viewport(), Qt::LeftButton, {},
                      books->visualItemRect(books->findItems(QStringLiteral("New Concept English Book 1"),
                                                             Qt::MatchExactly)
                                                .front())
                          .center());
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_TRUE(dialog.countLine()->isVisible());
    expectUnmoved("choosing a book");

    QSignalSpy ready(&dialog, &ui::CSelectSubjectDlg::parsesReady);
    // Clicking the parser option shows the parse line at once, before parsing ends.
    QTest::mouseClick(dialog.byParserButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.parseLine()->isVisible());
    expectUnmoved("choosing the parser");
    ASSERT_TRUE(ready.wait(60000));
    expectUnmoved("the parser's end");

    QSignalSpy finished(&dialog, &ui::CSelectSubjectDlg::searchFinished);
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kSearchButton), Qt::LeftButton);
    // The progress bar, with its text, is shown only while the search runs and is hidden again
    // when it finishes.
    EXPECT_TRUE(dialog.progress()->isVisible());
    EXPECT_TRUE(dialog.progress()->isTextVisible());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(dialog.progress()->isVisible());
    const int found = dialog.resultsBox()->model()->rowCount();
    ASSERT_GT(found, 0);
    // The found line reports the same number of sentences as the results list holds.
    EXPECT_EQ(dialog.foundLine()->text(), QStringLiteral("找到 %1 句").arg(found));
    expectUnmoved("a search");

    // Nothing found says so too.
    dialog.allWordsEdit()->setText(QStringLiteral("zebra"));
    // "zebra" is required in every sentence, so nothing matches and the found line says so.
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kSearchButton), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(dialog.resultsBox()->model()->rowCount(), 0);
    EXPECT_EQ(dialog.foundLine()->text(), QStringLiteral("没有找到符合选项的句子"));

    // Going back to the rules hides the parse line, and the controls must still not move.
    QTest::mouseClick(dialog.byRulesButton(), Qt::LeftButton);
    expectUnmoved("going back to the rules");
}

TEST_F(LibraryFixture, TopicDialogExitDuringASearchLeavesNoResult)
{
    // A search over every sentence of book 1, started and then interrupted by Exit.
    ui::CSelectSubjectDlg dialog(Input(m_folder.path().string(), "New Concept English Book 1", "所有+所有+所有"));
    dialog.show();
    // Exit is clicked right after the search starts, while it may still be running.
    dialog.RunSearch();
    QTest::mouseClick(dialog.button(ui::CSelectSubjectDlg::kExitButton), Qt::LeftButton);
    // Exit stops the search and rejects the dialog, so no result is handed back.
    EXPECT_FALSE(dialog.searching());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
