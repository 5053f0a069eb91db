// SPDX-License-Identifier: GPL-3.0-or-later
// A click on a word of a sentence pane shows its dictionary entry beside it, and the word goes into
// the word book with its sentence; the panes' double-clicks and reading go on as before.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "ActiveWindow.h"
#include "CParlivoDlg.h"
#include "FakeMediaPlayer.h"
#include "QSettingsProfile.h"
#include "TempFolder.h"
#include "WindowCommands.h"
#include "WordBookDlg.h"
#include "WordLookup.h"
#include "WordPopup.h"
#include "library/Library.h"

namespace lectoria {
namespace {

namespace fs = std::filesystem;
using test::FakeMediaPlayer;
using test::TempFolder;

// Opens the main window over a temporary library of three lesson files, clicks words in its
// sentence panes, and checks the lookup popup, the word book file, the export and the reading
// loop. Read returns a file's whole contents as bytes, so the tab-separated word book and the
// export can be checked by prefix and by substring. Every test calls Open first: it writes the
// lessons, builds the profile and window options, shows the window active and restores its last
// state. ClickWord then waits for the popup, and ClosePopup makes the window active again so that
// Key's key presses reach the sentence list.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WordLookupWindowTest : public testing::Test
{
protected:
    // An empty dictionaryFile is passed through to the options unchanged; only the
    // missing-dictionary test gives a path.
    void Open(const std::string& dictionaryFile = {})
    {
        // The number prefixes order the sentences, so "Excuse me!" is the first sentence and each
        // PageDown moves one title on. The second title holds ^ where the pane shows a question
        // mark.
        for (const char* title : {"01 Excuse me!", "02 Where is the railway station, please^", "03 Thank you."}) {
            m_folder.Write(fs::path("program") / library::NativeRelativePath(library::kDefaultLesson) /
                               (std::string(title) + ".sau"),
                           "audio");
        }
        // profile.ini is never written here, so the window starts from whatever an empty profile
        // yields.
        m_profile = std::make_unique<platform::QSettingsProfile>(
            QString::fromStdString((m_folder.path() / "profile.ini").string()));
        ui::MainWindowOptions options;
        options.profile = m_profile.get();
        options.player = &m_player;
        options.tempDir = (m_folder.path() / "TemporaryQenReading").string() + "/";
        options.libraryRoot = (m_folder.path() / "program").string() + "/";
        options.dictionaryFile = dictionaryFile;
        // The word book's folder, data, is not created here; one test puts a plain file in its
        // place.
        options.wordBookFile = WordBookFile().string();
        m_window = std::make_unique<ui::CParlivoDlg>(options);
        m_window->resize(900, 600);
        ASSERT_TRUE(test::ShowActive(m_window.get()));
        m_window->RestoreLastState(); // selects every sentence and starts reading
    }

    fs::path WordBookFile() const { return m_folder.path() / "data" / "wordbook.tsv"; }
    // Takes an int so callers can pass Qt::Key_PageDown directly; the cast restores the enum that
    // QTest::keyClick expects.
    void Key(int key) const { QTest::keyClick(m_window->sentenceList(), static_cast<Qt::Key>(key)); }
    ui::WordPopup* Popup() const { return m_window->wordLookup().popup(); }
    /// Closes the popup as a click elsewhere would, and goes back to the window for its keys.
    void ClosePopup()
    {
        Popup()->close();
        EXPECT_TRUE(test::ShowActive(m_window.get()));
    }

    /// Clicks the middle of `word` in `pane`, as a user would, and waits out the double-click time.
    void ClickWord(QTextEdit* pane, const QString& word)
    {
        const int at = pane->toPlainText().indexOf(word);
        // A failed ASSERT here returns from ClickWord only, so the calling test goes on and fails
        // at its own next check.
        ASSERT_GE(at, 0) << pane->toPlainText().toStdString();
        QTextCursor cursor(pane->document());
        cursor.setPosition(at);
        const QRect first = pane->cursorRect(cursor);
        cursor.setPosition(at + static_cast<int>(word.size()));
        const QRect last = pane->cursorRect(cursor);
        // Halfway between the cursor rects at the word's start and end, on the first rect's line.
        // For example, with the start at x=100 and the end at x=160, the click lands at x=130,
        // which assumes the word is not wrapped.
        const QPoint middle((first.left() + last.left()) / 2, first.center().y());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, middle);
        // The timeout covers the double-click interval plus slack, since the popup is awaited only
        // after that interval has passed.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return Popup()->isVisible(); }, QApplication::doubleClickInterval() + 2000));
    }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

TEST_F(WordLookupWindowTest, AClickedWordShowsItsMeaningAndGoesIntoTheWordBookWithItsSentence)
{
    Open();
    // One PageDown moves from the first sentence to the second, "Where is the railway station,
    // please?".
    Key(Qt::Key_PageDown);
    ASSERT_TRUE(m_window->readingLoop().isReading());
    QTextEdit* whole = m_window->wholeSentencePane();
    ASSERT_EQ(whole->toPlainText(), QStringLiteral("Where is the railway station, please?"));
    ClickWord(whole, QStringLiteral("station"));
    ASSERT_TRUE(Popup()->isVisible());
    const QString shown = Popup()->text();
    for (const char* part : {"station", "/ˈsteiʃən/", "车站", "中考 高考 雅思"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << " in " << shown.toStdString();
    }
    // Beside the word, on the window's screen.
    EXPECT_TRUE(m_window->geometry().adjusted(-50, -50, 50, 50).intersects(Popup()->geometry()));
    EXPECT_TRUE(m_window->readingLoop().isReading()); // the click left the reading alone

    ASSERT_TRUE(Popup()->addButton()->isVisible());
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    EXPECT_TRUE(Popup()->text().contains(QStringLiteral("已加入生词本"))) << Popup()->text().toStdString();
    const std::string book = Read(WordBookFile());
    // rfind with position 0 tests for a prefix. The book's first record starts with the word, the
    // phonetic without its slashes, and the meaning, each separated by a tab.
    EXPECT_EQ(book.rfind("station\tˈsteiʃən\tn. 车站", 0), 0U) << book;
    // Tabs on both sides show that the sentence is a middle field, with another field after it.
    EXPECT_NE(book.find("\tWhere is the railway station, please?\t"), std::string::npos) << book;
}

TEST_F(WordLookupWindowTest, AnInflectedFormInTheCurrentPaneShowsItsLemma)
{
    Open();
    QTextEdit* current = m_window->currentSentencePane();
    ASSERT_EQ(current->toPlainText(), QStringLiteral("Excuse me!"));
    ClickWord(current, QStringLiteral("Excuse"));
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_TRUE(Popup()->text().contains(QStringLiteral("原谅"))) << Popup()->text().toStdString();
    ClosePopup();
    Key(Qt::Key_PageDown);
    // Two PageDowns from the first sentence reach "Thank you.".
    Key(Qt::Key_PageDown);
    ClickWord(m_window->wholeSentencePane(), QStringLiteral("Thank"));
    EXPECT_TRUE(Popup()->text().contains(QStringLiteral("感谢"))) << Popup()->text().toStdString();
}

TEST_F(WordLookupWindowTest, ADoubleClickStillHidesThePaneAndLooksNothingUp)
{
    Open();
    QTextEdit* whole = m_window->wholeSentencePane();
    ASSERT_TRUE(whole->isVisible());
    // Aims 20 pixels to the right of the caret so that the double-click lands on text.
    QTest::mouseDClick(whole->viewport(), Qt::LeftButton, {}, whole->cursorRect().center() + QPoint(20, 0));
    // Waits past the double-click interval, so a single-click lookup that was still pending would
    // have had time to show.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(whole->isVisible());
    EXPECT_FALSE(Popup()->isVisible());
}

TEST_F(WordLookupWindowTest, AMissingDictionarySaysWhyAndReadingGoesOn)
{
    // This path never exists, so the lookup reports it in the popup instead of an entry.
    const std::string missing = (m_folder.path() / "no-dictionary.sqlite").string();
    Open(missing);
    ASSERT_TRUE(m_window->readingLoop().isReading());
    ClickWord(m_window->currentSentencePane(), QStringLiteral("Excuse"));
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_TRUE(Popup()->text().contains(QString::fromStdString(missing))) << Popup()->text().toStdString();
    // With no entry found there is nothing to keep, so the add button stays hidden.
    EXPECT_FALSE(Popup()->addButton()->isVisible());
    ClosePopup();
    Key(Qt::Key_PageDown);
    // The reading moved on to sentence 2 despite the failed lookup.
    EXPECT_EQ(m_window->settings().nNowPlayNum, 2);
    EXPECT_TRUE(m_window->readingLoop().isReading());
}

TEST_F(WordLookupWindowTest, TheWordBookListsRemovesAndExportsTheKeptWords)
{
    Open();
    ClickWord(m_window->currentSentencePane(), QStringLiteral("Excuse"));
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    ClosePopup();
    Key(Qt::Key_PageDown);
    ClickWord(m_window->wholeSentencePane(), QStringLiteral("railway"));
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    ClosePopup();

    m_window->commands().Run(ui::kWordBookCommand);
    ui::WordBookDlg* dialog = m_window->wordLookup().wordBookDialog();
    ASSERT_NE(dialog, nullptr);
    QTableWidget* table = dialog->table();
    ASSERT_EQ(table->rowCount(), 2);
    // Sorting descending on column 0 puts "railway" before "excuse" whatever order the book stored
    // them in. The clicked "Excuse" is stored in lower case.
    table->sortItems(0, Qt::DescendingOrder);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("railway"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("Where is the railway station, please?"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("excuse"));

    const fs::path anki = m_folder.path() / "anki.txt";
    // On failure ExportTo returns false, and status() carries the reason printed here.
    ASSERT_TRUE(dialog->ExportTo(QString::fromStdString(anki.string()))) << dialog->status().toStdString();
    const std::string exported = Read(anki);
    // The export starts with "excuse" even though the table shows "railway" first, so the export
    // order does not follow this sort.
    EXPECT_EQ(exported.rfind("excuse\t", 0), 0U) << exported;
    EXPECT_NE(exported.find("\nrailway\t"), std::string::npos) << exported;
    EXPECT_NE(exported.find("\tWhere is the railway station, please?\n"), std::string::npos) << exported;

    // After the sort, row 0 is "railway"; removing it also rewrites the word book file, as the
    // read below shows.
    table->selectRow(0);
    dialog->RemoveSelected();
    EXPECT_EQ(table->rowCount(), 1);
    const std::string book = Read(WordBookFile());
    EXPECT_EQ(book.find("railway"), std::string::npos) << book;
    EXPECT_EQ(book.rfind("excuse\t", 0), 0U) << book;
    dialog->close();
}

TEST_F(WordLookupWindowTest, AWordBookThatCannotBeWrittenIsSaidOnceAndLosesNoWord)
{
    // A file stands where the word book's folder should be.
    m_folder.Write("data", "not a folder");
    // Opening still succeeds with the folder blocked; the failure only surfaces when a word is
    // added.
    Open();
    ClickWord(m_window->currentSentencePane(), QStringLiteral("Excuse"));
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    // The first failed save is reported in the popup.
    EXPECT_TRUE(Popup()->text().contains(QStringLiteral("无法保存"))) << Popup()->text().toStdString();
    ClosePopup();
    Key(Qt::Key_PageDown);
    ClickWord(m_window->wholeSentencePane(), QStringLiteral("station"));
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    // A second failed save leaves no repeated message.
    EXPECT_FALSE(Popup()->text().contains(QStringLiteral("无法保存")))
        << "said once: " << Popup()->text().toStdString();
    ClosePopup();
    // With the blocking file gone, the next add writes the book, and it must contain the two words
    // whose saves failed as well as the new one.
    fs::remove(m_folder.path() / "data");
    Key(Qt::Key_PageDown);
    ClickWord(m_window->wholeSentencePane(), QStringLiteral("Thank"));
    QTest::mouseClick(Popup()->addButton(), Qt::LeftButton);
    const std::string book = Read(WordBookFile());
    for (const char* word : {"excuse\t", "station\t", "thank\t"}) {
        EXPECT_NE(book.find(word), std::string::npos) << word << " in " << book;
    }
}

} // namespace
} // namespace lectoria
