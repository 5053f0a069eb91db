// SPDX-License-Identifier: GPL-3.0-or-later
// "语法分析" as a learner uses it: from the key or the current-sentence pane's menu, on the sentence
// being read, and on to the topic dialog.
#include <filesystem>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "CParlivoDlg.h"
#include "CSelectSubjectDlg.h"
#include "FakeMediaPlayer.h"
#include "GrammarAnalysisDlg.h"
#include "MainWindowTesting.h"
#include "QSettingsProfile.h"
#include "TempFolder.h"
#include "WindowCommands.h"
#include "library/Library.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Also forms the note file's name, "<book> Lesson001.txt", in NoteFile.
const char* const kBook = "New Concept English Book 1";
// Sentence 1's note is "mine" and sentence 2's is empty; the first test checks both the pane and
// the file bytes against this after an analysis.
const char* const kNotes = "(1)mine\r\n(2)\r\n";

// Each test starts with a two-sentence lesson opened from the saved profile and paused.
// runAnalysisDialog is replaced so the dialog is shown rather than run modally, and a test's
// m_answer then drives it.
class AnalysisWindowTest : public testing::Test
{
protected:
    AnalysisWindowTest()
    {
        // The first sentence is one the parser can analyse fully; the second is only function
        // words, which the third test shows it cannot join.
        for (const char* title : {"01 I have finished my homework.", "02 the of and the to of."}) {
            m_folder.Write(fs::path("program") / kBook / "Lesson 001 A" / (std::string(title) + ".sau"), "audio");
        }
        m_folder.Write(NoteFile(), kNotes);
        // Written before the window opens, so RestoreLastState opens this lesson.
        m_folder.Write("profile.ini", "[kelvaro]\nstrFullPath=" + LessonPath() + "\n");
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile,
                                        (m_folder.path() / "program").string() + "/", QSize(900, 600));
        m_window->RestoreLastState();
        QTest::keyClick(m_window->sentenceList(), Qt::Key_F3); // paused, so the panes stay
        // Waits up to 30 s for the analysis to fill the findings, then returns m_answer's result,
        // or false when no test set one; a true return is what leads the window on to the topic
        // dialog in the second test.
        m_window->runAnalysisDialog = [this](ui::GrammarAnalysisDlg& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.findingsView()->topLevelItemCount() > 0; }, 30000));
            return m_answer ? m_answer(dialog) : false;
        };
    }

    std::string LessonPath() const { return (m_folder.path() / "program" / kBook / "Lesson 001 A").string(); }
    fs::path NoteFile() const
    {
        return fs::path("program") / kBook / "Lesson 001 A" / (std::string(kBook) + " Lesson001.txt");
    }

    /// The entries of one group of the findings ("句法分析" or "词表规则"): topic and words.
    static std::vector<std::pair<QString, QString>> Group(const ui::GrammarAnalysisDlg& dialog, const QString& title)
    {
        std::vector<std::pair<QString, QString>> entries;
        for (int g = 0; g < dialog.findingsView()->topLevelItemCount(); ++g) {
            const QTreeWidgetItem* group = dialog.findingsView()->topLevelItem(g);
            if (group->text(0) != title) {
                continue;
            }
            for (int i = 0; i < group->childCount(); ++i) {
                entries.emplace_back(group->child(i)->text(0), group->child(i)->text(1));
            }
        }
        return entries;
    }

    // Searches every level for an exact match in column 0 and returns the first, or nullptr when
    // none matches.
    static QTreeWidgetItem* Entry(const ui::GrammarAnalysisDlg& dialog, const QString& topic)
    {
        const QList<QTreeWidgetItem*> found =
            dialog.findingsView()->findItems(topic, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.front();
    }

    /// The sentence's words that are marked, joined by '|'.
    static QString Marked(const ui::GrammarAnalysisDlg& dialog)
    {
        QStringList words;
        for (const QTextEdit::ExtraSelection& mark : dialog.sentenceView()->extraSelections()) {
            words << mark.cursor.selectedText();
        }
        return words.join(QLatin1Char('|'));
    }

    TempFolder m_folder;
    FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
    std::function<bool(ui::GrammarAnalysisDlg&)> m_answer;
};

TEST_F(AnalysisWindowTest, TheKeyShowsTheParsersFindingsAndTheRulesTopicsWithTheirWordsMarked)
{
    bool shown = false;
    // m_answer runs while F9 is being handled, so shown is already true when keyClick returns if
    // the dialog appeared.
    m_answer = [&shown](ui::GrammarAnalysisDlg& dialog) {
        shown = true;
        EXPECT_EQ(dialog.sentenceView()->toPlainText(), QStringLiteral("I have finished my homework."));
        const auto parser = Group(dialog, QStringLiteral("句法分析"));
        // The parser's entry pairs the topic with the words it covers as one string in column 1.
        EXPECT_NE(std::find(parser.begin(), parser.end(),
                            std::make_pair(QStringLiteral("时态+现在完成时"), QStringLiteral("have finished"))),
                  parser.end());
        EXPECT_FALSE(Group(dialog, QStringLiteral("词表规则")).empty());

        // Choosing a parser entry marks its words in the sentence and makes the topic searchable.
        dialog.findingsView()->setCurrentItem(Entry(dialog, QStringLiteral("时态+现在完成时")));
        EXPECT_EQ(Marked(dialog), QStringLiteral("have|finished"));
        EXPECT_TRUE(dialog.searchButton()->isEnabled());
        // A rule topic marks the words its rule matched.
        QTreeWidgetItem* rule = Entry(dialog, QStringLiteral("代词+主格人称代词+i"));
        EXPECT_NE(rule, nullptr);
        dialog.findingsView()->setCurrentItem(rule);
        EXPECT_EQ(Marked(dialog), QStringLiteral("I"));
        return false;
    };
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F9);
    EXPECT_TRUE(shown);
    // The learner's note is theirs: the analysis neither shows in it nor writes it.
    EXPECT_EQ(m_window->grammarPane()->toPlainText(), QStringLiteral("mine"));
    EXPECT_EQ(ReadBytes(m_folder.path() / NoteFile()), kNotes);
}

TEST_F(AnalysisWindowTest, AChosenTopicOpensTheTopicDialogWithIt)
{
    // Clicking search accepts the dialog, so the hook returns true and the window goes on to the
    // topic dialog with the chosen entry.
    m_answer = [](ui::GrammarAnalysisDlg& dialog) {
        dialog.findingsView()->setCurrentItem(Entry(dialog, QStringLiteral("时态+现在完成时")));
        QTest::mouseClick(dialog.searchButton(), Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    };
    QString parent;
    QString child;
    bool byParser = false;
    QStringList books;
    // Records what the topic dialog was opened with and returns false, as if the learner
    // cancelled.
    m_window->runTopicDialog = [&](ui::CSelectSubjectDlg& dialog) {
        parent = dialog.parentBox()->currentText();
        child = dialog.childBox()->currentText();
        byParser = dialog.byParserButton()->isChecked();
        for (const QListWidgetItem* item : dialog.booksBox()->selectedItems()) {
            books << item->text();
        }
        return false;
    };
    const std::string storedBefore = m_window->settings().strSubjectGrammar;
    // From the current-sentence pane's menu, as a learner finds it.
    QAction* analyse = m_window->commands().action(ui::kGrammarAnalysisCommand);
    ASSERT_NE(analyse, nullptr);
    EXPECT_EQ(analyse->text(), QStringLiteral("语法分析(&A)\tF9"));
    analyse->trigger();
    // The entry "时态+现在完成时" arrives split at "+": "时态" in the parent box and "现在完成时" in the child
    // box.
    EXPECT_EQ(parent, QStringLiteral("时态"));
    EXPECT_EQ(child, QStringLiteral("现在完成时"));
    EXPECT_TRUE(byParser) << "the parser found it, so the parser searches for it";
    EXPECT_EQ(books, QStringList{QString::fromUtf8(kBook)}) << "no books were chosen yet: the sentence's own";
    EXPECT_EQ(m_window->settings().strSubjectGrammar, storedBefore) << "a cancelled topic dialog changes nothing";
}

TEST_F(AnalysisWindowTest, ASentenceTheParserCannotJoinShowsTheRulesAndSaysSo)
{
    // PageDown makes the second sentence the current one before F9.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_PageDown);
    bool shown = false;
    m_answer = [&shown](ui::GrammarAnalysisDlg& dialog) {
        shown = true;
        EXPECT_EQ(dialog.sentenceView()->toPlainText(), QStringLiteral("the of and the to of."));
        EXPECT_TRUE(dialog.parserLine()->text().contains(QStringLiteral("未能完整分析")))
            << dialog.parserLine()->text().toStdString();
        EXPECT_TRUE(Group(dialog, QStringLiteral("句法分析")).empty());
        EXPECT_FALSE(Group(dialog, QStringLiteral("词表规则")).empty());
        return false;
    };
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F9);
    EXPECT_TRUE(shown);
}

// The parser's findings come first and are what the dialog offers; the word lists' matches, which
// see "left" in "turn left" as a past tense, are folded away under a heading that says what they are.
TEST(GrammarAnalysisDialog, TheParsersFindingsLeadAndTheWordListMatchesAreFoldedBeneath)
{
    // Each sentence with the topic the parser must report for it; the null case has only the
    // word-list group.
    const struct
    {
        const char* sentence;
        const char* parserTopic; // null: the parser cannot join the sentence
    } cases[] = {
        {"Go straight on and turn left at the bank.", "句型+祈使句"},
        {"I have finished my homework.", "时态+现在完成时"},
        {"the of and the to of.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        // Made straight from a sentence, with no window; the analysed signal marks the end of the
        // analysis, awaited for up to 30 s.
        ui::GrammarAnalysisDlg dialog(QString::fromUtf8(c.sentence));
        QSignalSpy analysed(&dialog, &ui::GrammarAnalysisDlg::analysed);
        dialog.show();
        ASSERT_TRUE(analysed.wait(30000));
        const QTreeWidget* view = dialog.findingsView();
        // The word-list group is always the last top-level item, whether or not the parser's group
        // is there before it.
        const QTreeWidgetItem* rules = view->topLevelItem(view->topLevelItemCount() - 1);
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->text(0), QStringLiteral("词表规则"));
        EXPECT_GT(rules->childCount(), 0);
        EXPECT_TRUE(rules->text(1).contains(QStringLiteral("词表")) && rules->text(1).contains(QStringLiteral("可能有误")))
            << rules->text(1).toStdString();
        // With nothing from the parser there is one group and it is open; otherwise the parser's
        // group is first and open and the word-list group is folded.
        if (c.parserTopic == nullptr) {
            EXPECT_EQ(view->topLevelItemCount(), 1);
            EXPECT_TRUE(rules->isExpanded()) << "the word lists are all there is";
            continue;
        }
        ASSERT_EQ(view->topLevelItemCount(), 2);
        const QTreeWidgetItem* parser = view->topLevelItem(0);
        EXPECT_EQ(parser->text(0), QStringLiteral("句法分析"));
        EXPECT_TRUE(parser->isExpanded());
        EXPECT_FALSE(rules->isExpanded());
        QStringList topics;
        for (int i = 0; i < parser->childCount(); ++i) {
            topics << parser->child(i)->text(0);
        }
        EXPECT_TRUE(topics.contains(QString::fromUtf8(c.parserTopic))) << topics.join(QLatin1Char(',')).toStdString();
        // What the learner sees first is the parser's, ready to be searched for.
        ASSERT_NE(view->currentItem(), nullptr);
        // The current item starts as one of the parser's entries, so search is enabled with no
        // click.
        EXPECT_EQ(view->currentItem()->parent(), parser);
        EXPECT_TRUE(dialog.searchButton()->isEnabled());
        EXPECT_TRUE(dialog.parserLine()->text().contains(QStringLiteral("词表匹配")))
            << dialog.parserLine()->text().toStdString();
    }
}

// Each dialog is destroyed right after show, while its analysis has just started; three rounds
// give overlapping abandoned analyses.
TEST(GrammarAnalysisDialog, ClosingWhileItAnalysesIsSafe)
{
    for (int i = 0; i < 3; ++i) {
        auto dialog = std::make_unique<ui::GrammarAnalysisDlg>(QStringLiteral("The house is being built."));
        dialog->show();
        dialog.reset();
    }
    // The abandoned analyses end in the background, and what they post finds no dialog to reach.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QApplication::processEvents();
}

} // namespace
