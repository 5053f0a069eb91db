// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSpecialListBox.h"
#include "WindowCommands.h"

#include <initializer_list>

#include <QMenu>
#include <QMessageBox>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "reading/ReadingSession.h"

namespace ui = lectoria::ui;
using lectoria::reading::ReadingSession;
using lectoria::reading::SentenceRef;
using lectoria::ui::CSpecialListBox;
using lectoria::ui::SentenceListModel;
using lectoria::ui::SentenceListOwner;

namespace {

// Turns UTF-8 literals into a QStringList so expectations compare directly with row texts and role
// data.
QStringList Strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// Owner double that counts each callback instead of acting on it, and answers IsTopicMode from a
// flag the test sets; tests read the counters to see how often the list asked its owner to
// refresh, open, or reload.
class RecordingOwner : public SentenceListOwner
{
public:
    void UpdatePlaylist() override { ++updates; }
    void OpenText() override { ++openTexts; }
    void OpenTopic() override { ++openTopics; }
    void ShowHelp() override { ++helps; }
    bool IsTopicMode() const override { return topicMode; }
    void ReloadLesson() override { ++reloads; }

    int updates = 0;
    int openTexts = 0;
    int openTopics = 0;
    int helps = 0;
    int reloads = 0;
    // False by default, so ArrangeTexts takes the text-mode path until a test sets it.
    bool topicMode = false;
};

class SentenceListTest : public testing::Test
{
protected:
    // The owner and session are declared before m_list, so both exist when the list is built over
    // them. The fixture then loads five rows and shows the widget so row rectangles and mouse
    // clicks have real geometry.
    SentenceListTest() : m_list(m_owner, m_session)
    {
        FillFive();
        m_list.resize(200, 120);
        m_list.show();
    }

    /// Rows "a" to "e", each with its own path and highlight patterns.
    void FillFive()
    {
        std::vector<SentenceRef> rows;
        for (const char* text : {"a", "b", "c", "d", "e"}) {
            // The path and note are both built from the text, e.g. "b" gets "Book\Lesson 1 x\b"
            // and "note b", so a test can tell whether data moved with its row.
            rows.push_back({text, std::string("Book\\Lesson 1 x\\") + text, std::string("note ") + text});
        }
        // Setting the session's sentences is what fills the list; tests call FillFive again to
        // reset the rows between cases.
        m_session.SetSentences(std::move(rows));
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (int row = 0; row < m_list.count(); ++row) {
            texts << m_list.rowText(row);
        }
        return texts;
    }
    // Reads one model role for every row as a string, e.g. PathRole or HighlightRole.
    QStringList Data(int role) const
    {
        QStringList values;
        for (int row = 0; row < m_list.count(); ++row) {
            values << m_list.model()->index(row, 0).data(role).toString();
        }
        return values;
    }
    QStringList Notes() const { return Data(SentenceListModel::HighlightRole); }
    // Centre of a row's rectangle in viewport coordinates, used as the click and drag point.
    QPoint Centre(int row) const { return m_list.RowRect(row).center(); }

    // Members are destroyed in reverse order, so m_list goes before the session and owner it
    // refers to.
    RecordingOwner m_owner;
    ReadingSession m_session;
    CSpecialListBox m_list;
};

// A plain click on row 1 selects it without reordering, bumps the owner's playlist update count
// once and makes row 1 the session's only chosen row. The second click on the same row clears it
// again, so a click toggles rather than replaces.
TEST_F(SentenceListTest, AClickTogglesTheItemAndUpdatesThePlaylist)
{
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, Centre(1));
    EXPECT_TRUE(m_list.IsRowSelected(1));
    EXPECT_EQ(Texts(), Strings({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(m_owner.updates, 1);
    EXPECT_EQ(m_session.chosen(), std::vector<int>{1});
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, Centre(1));
    EXPECT_FALSE(m_list.IsRowSelected(1));
    EXPECT_TRUE(m_session.chosen().empty());
}

TEST_F(SentenceListTest, DeletingSelectedItemsTakesTheirDataAlong)
{
    // Rows 1 and 3 ("b" and "d") are removed together with their notes and paths; with no selected
    // row left, chosen is empty.
    m_list.SetRowSelected(1, true);
    m_list.SetRowSelected(3, true);
    m_list.DeleteSelectedItems();
    EXPECT_EQ(Texts(), Strings({"a", "c", "e"}));
    EXPECT_EQ(Notes(), Strings({"note a", "note c", "note e"}));
    EXPECT_EQ(Data(SentenceListModel::PathRole),
              Strings({"Book\\Lesson 1 x\\a", "Book\\Lesson 1 x\\c", "Book\\Lesson 1 x\\e"}));
    EXPECT_TRUE(m_session.chosen().empty());
    // Only at least one playlist update is required, not an exact count.
    EXPECT_GE(m_owner.updates, 1);
}

TEST_F(SentenceListTest, MovingTheCurrentItemSelectsItAndStopsAtTheEnds)
{
    // Row 0 is current, so moving up leaves the order unchanged. Moving down swaps "a" and "b" and
    // selects "a" at row 1, which also becomes the only chosen row. Moving up brings "a" back to
    // row 0 with the selection following it. Moving the last row down leaves "e" last.
    m_list.SetCurrentRow(0);
    m_list.MoveSelectedUp();
    EXPECT_EQ(Texts(), Strings({"a", "b", "c", "d", "e"}));
    m_list.MoveSelectedDown();
    EXPECT_EQ(Texts(), Strings({"b", "a", "c", "d", "e"}));
    EXPECT_EQ(Notes().at(1), QStringLiteral("note a"));
    EXPECT_TRUE(m_list.IsRowSelected(1));
    EXPECT_EQ(m_session.chosen(), std::vector<int>{1});
    m_list.MoveSelectedUp();
    EXPECT_EQ(Texts(), Strings({"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(m_list.IsRowSelected(0));
    EXPECT_FALSE(m_list.IsRowSelected(1));
    m_list.SetCurrentRow(4);
    m_list.MoveSelectedDown();
    EXPECT_EQ(Texts().last(), QStringLiteral("e"));
}

// One drop case: source row, target row (-1 for the empty area below the rows), the expected
// order, and the row where the selected "b" ends up.
struct MoveCase
{
    int source;
    int target;
    QStringList result;
    int selectedAfter; ///< where the selected row "b" stands after the move
};

TEST_F(SentenceListTest, DropMovesLikeTheOriginalList)
{
    // Traces: 1->3 lifts "b" out, leaving a c d e, and puts it before "d" at index 2. 3->0 puts
    // "d" first and pushes "b" to 2. 4->1 puts "e" before "b", which moves to 2.
    const MoveCase cases[] = {
        {1, 3, Strings({"a", "c", "b", "d", "e"}), 2},  // the second item onto the fourth lands third
        {1, -1, Strings({"a", "c", "d", "e", "b"}), 4}, // into the empty area: the last item
        {3, 0, Strings({"d", "a", "b", "c", "e"}), 2},  // the fourth onto the first lands first
        {2, 2, Strings({"a", "b", "c", "d", "e"}), 1},  // onto itself: nothing moves
        {4, 1, Strings({"a", "e", "b", "c", "d"}), 2},  // the last onto the selected one
    };
    for (const MoveCase& c : cases) {
        // Rows and selection are reset before each case so no case builds on the one before.
        FillFive();
        m_list.SetRowSelected(1, true);
        m_list.MoveItem(c.source, c.target);
        EXPECT_EQ(Texts(), c.result) << c.source << " -> " << c.target;
        for (int row = 0; row < m_list.count(); ++row) {
            // Each note must still match its row's text, which proves the highlight data moved
            // with the item.
            EXPECT_EQ(Notes().at(row), QStringLiteral("note ") + m_list.rowText(row));
            EXPECT_EQ(m_list.IsRowSelected(row), row == c.selectedAfter) << c.source << " -> " << c.target;
        }
        // The session's chosen list must follow the selected row to its new index.
        EXPECT_EQ(m_session.chosen(), std::vector<int>{c.selectedAfter}) << c.source << " -> " << c.target;
    }
}

TEST_F(SentenceListTest, DraggingWithTheMouseReordersWithoutSweepingASelection)
{
    QTest::mousePress(m_list.viewport(), Qt::LeftButton, {}, Centre(1));
    // The move event is built by hand so that it reports the left button as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(Centre(3)), m_list.viewport()->mapToGlobal(QPointF(Centre(3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_list.viewport(), &move);
    // While the button is still down, the list already reports row 3 as the drop target.
    EXPECT_EQ(m_list.dropTarget(), 3);
    QTest::mouseRelease(m_list.viewport(), Qt::LeftButton, {}, Centre(3));
    // Releasing on row 3 gives the same order as MoveItem(1, 3). Neither the source row nor the
    // hovered row ends up selected, so the drag did not sweep out a range selection.
    EXPECT_EQ(Texts(), Strings({"a", "c", "b", "d", "e"}));
    EXPECT_FALSE(m_list.IsRowSelected(3));
    EXPECT_FALSE(m_list.IsRowSelected(1));
}

// Sixty rows in a 120-pixel-high widget leave most rows out of view. ASSERT_LT(visibleRows, 20)
// guards this, since the test later waits for a scroll of at least 20.
TEST(AutoScroll, DraggingBelowALongListScrollsItAndDropsOnAnItemThatWasOutOfView)
{
    RecordingOwner owner;
    ReadingSession session;
    CSpecialListBox list(owner, session);
    std::vector<SentenceRef> rows;
    for (int k = 0; k < 60; ++k) {
        rows.push_back({"item " + std::to_string(k), "", ""});
    }
    session.SetSentences(std::move(rows));
    list.resize(200, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QWidget* viewport = list.viewport();
    const int rowHeight = list.RowRect(0).height();
    const int visibleRows = viewport->height() / rowHeight;
    ASSERT_LT(visibleRows, 20);
    // Sends a MouseMove with the left button held, as a drag requires.
    auto moveTo = [viewport](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), viewport->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };

    // Pick up item 1 and hold it 50 pixels below the list while the auto-scroll timer runs.
    const QPoint start = list.RowRect(1).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // A first move one row down starts the drag while the pointer is still inside the viewport.
    moveTo(start + QPoint(0, rowHeight));
    // The pointer rests 50 pixels below the bottom edge, and the list must keep scrolling on its
    // own; qWaitFor polls for up to 5000 ms.
    const QPoint below(start.x(), viewport->height() + 50);
    moveTo(below);
    ASSERT_TRUE(QTest::qWaitFor([&list] { return list.verticalScrollBar()->value() >= 20; }, 5000))
        << "no auto-scroll; scrolled to " << list.verticalScrollBar()->value();
    // The drop target travels with the view and never stands on an item out of sight.
    const int target = list.dropTarget();
    ASSERT_GE(target, 0);
    // The drop target must lie on a row whose rectangle meets the viewport.
    EXPECT_TRUE(viewport->rect().intersects(list.RowRect(target))) << target;

    // Back over the list the scrolling stops; the item lands on the row under the pointer.
    const QPoint landing(start.x(), viewport->height() / 2);
    moveTo(landing);
    // Once the pointer is back inside, the timer stops, which shows as scrollInterval() returning
    // 0.
    EXPECT_EQ(list.scrollInterval(), 0);
    const int onto = list.RowAt(landing);
    // The row under the pointer now has an index beyond what was visible when the drag began, so
    // the drop lands on a row reached only by scrolling.
    EXPECT_GT(onto, visibleRows) << "the drop row was out of view when the drag began";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, landing);
    // The drop row lies below the source, so removing the source shifts it up by one and "item 1"
    // ends at onto - 1. The session holds the same order and no row is lost.
    EXPECT_EQ(list.rowText(onto - 1), QStringLiteral("item 1"));
    EXPECT_EQ(session.sentence(onto - 1).text, "item 1");
    EXPECT_EQ(list.count(), 60);
}

TEST(AutoScroll, IntervalShrinksWithTheDistance)
{
    // Distance 50 with a second argument of 16 gives 62, while 10 and 0 both give 250, so a
    // pointer farther outside gets a shorter interval.
    EXPECT_EQ(CSpecialListBox::AutoScrollInterval(50, 16), 62);
    EXPECT_EQ(CSpecialListBox::AutoScrollInterval(10, 16), 250);
    EXPECT_EQ(CSpecialListBox::AutoScrollInterval(0, 16), 250);
}

TEST_F(SentenceListTest, ArrangeReloadsInTextModeAndRefusesInTopicMode)
{
    m_list.ArrangeTexts();
    // In text mode, arranging asks the owner to reload the lesson once.
    EXPECT_EQ(m_owner.reloads, 1);
    m_owner.topicMode = true;
    // The refusal is a message box; close it as a user would.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget)) {
                EXPECT_EQ(box->text(), QStringLiteral("主题播放状态下不能排列文本"));
                box->accept();
            }
        }
    });
    m_list.ArrangeTexts();
    // There is still one reload and the original order, so topic mode refused the arrangement.
    EXPECT_EQ(m_owner.reloads, 1);
    EXPECT_EQ(Texts(), Strings({"a", "b", "c", "d", "e"}));
}

TEST_F(SentenceListTest, ContextMenuHoldsEveryCommandInOrder)
{
    // The caller takes the menu and deletes it at the end of the test.
    QMenu* menu = m_list.CreateContextMenu();
    QStringList texts;
    int separators = 0;
    // Separators are counted on their own so the order check covers only labelled commands.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            ++separators;
        } else {
            texts << action->text();
        }
    }
    EXPECT_EQ(texts,
              Strings({"选择全部(&A)", "全部不选(&N)", "删除全部(&G)", "删除选中(&W)", "上移选中(&U)", "下移选中(&D)",
                       "打开文本(&T)", "打开专题(&B)", "导入课文(&I)", "排列文本(&S)", "选择颜色(&C)", "帮助系统"}));
    // Seven separators split the twelve commands into groups.
    EXPECT_EQ(separators, 7);
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        // Commands are found by the numeric id in their action data, not by label. Only the
        // open-topic and select-all commands are triggered.
        if (id == ui::kOpenTopicCommand || id == ui::kSelectAllCommand) {
            action->trigger();
        }
    }
    EXPECT_EQ(m_owner.openTopics, 1);
    // Select all marks every row as selected and as chosen in the session, and open-topic reached
    // the owner exactly once.
    EXPECT_EQ(m_list.SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_session.chosen(), (std::vector<int>{0, 1, 2, 3, 4}));
    delete menu;
}

} // namespace

namespace {

// Builds result strings such as "Book\Lesson 1 x\2 Sentence 2." for i = 2, with the lesson given
// by the caller.
std::vector<std::string> Results(int count, const std::string& lesson)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back("Book\\" + lesson + "\\" + std::to_string(i) + " Sentence " + std::to_string(i) + ".");
    }
    return items;
}

TEST_F(SentenceListTest, ALongListOfResultsIsWholeAtOnceWithItsData)
{
    const int total = 180007;
    const std::vector<std::string> items = Results(total, "Lesson 1 x");
    std::vector<std::string> highlights(static_cast<std::size_t>(total), "sentence?");
    // The row text is the result without its "Book\lesson\" prefix, while PathRole keeps the whole
    // result. All 180007 rows must be present at once, checked at the first, a middle and the last
    // row.
    m_session.SetSentences(lectoria::reading::TopicResultSentences(items, highlights));
    EXPECT_TRUE(m_list.isEnabled());
    ASSERT_EQ(m_list.count(), total);
    for (int row : {0, 20000, total - 1}) {
        const std::string title = std::to_string(row) + " Sentence " + std::to_string(row) + ".";
        EXPECT_EQ(m_list.rowText(row).toStdString(), title);
        const QModelIndex index = m_list.model()->index(row, 0);
        EXPECT_EQ(index.data(SentenceListModel::PathRole).toString().toStdString(), "Book\\Lesson 1 x\\" + title);
        EXPECT_EQ(index.data(SentenceListModel::HighlightRole).toString(), QStringLiteral("sentence?"));
    }
    // The last row can be scrolled to and picked like any other.
    m_list.scrollToBottom();
    QApplication::processEvents();
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, Centre(total - 1));
    EXPECT_EQ(m_session.chosen(), std::vector<int>{total - 1});
}

TEST_F(SentenceListTest, ALongLastTitleBringsNoHorizontalScrollBar)
{
    // Thirty short titles make enough rows for a vertical bar. The long last title must not add a
    // horizontal one. An empty highlight list is accepted.
    std::vector<std::string> items = Results(30, "Lesson 1 x");
    items.push_back("Book\\Lesson 1 x\\31 When I first moved to the city I had no idea how loud the nights would be.");
    m_session.SetSentences(lectoria::reading::TopicResultSentences(items, {}));
    QApplication::processEvents();
    EXPECT_FALSE(m_list.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(m_list.verticalScrollBar()->isVisible());
}

TEST_F(SentenceListTest, ALaterListReplacesTheRowsAndTheSelection)
{
    // All five rows are selected before three new results are loaded. The old selection and chosen
    // rows must be dropped, not carried over to the new rows.
    m_list.SelectAllItems();
    ASSERT_EQ(m_session.chosen().size(), 5u);
    m_session.SetSentences(lectoria::reading::TopicResultSentences(Results(3, "Lesson 2 y"), {"a?", "b?", "c?"}));
    EXPECT_EQ(Texts(), Strings({"0 Sentence 0.", "1 Sentence 1.", "2 Sentence 2."}));
    EXPECT_EQ(Notes(), Strings({"a?", "b?", "c?"}));
    EXPECT_TRUE(m_list.SelectedRows().empty());
    EXPECT_TRUE(m_session.chosen().empty());

    m_list.SelectAllItems();
    // Deleting every row empties both the list and the session and clears chosen, yet the widget
    // stays enabled.
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_EQ(m_session.sentenceCount(), 0);
    EXPECT_TRUE(m_session.chosen().empty());
    EXPECT_TRUE(m_list.isEnabled());
}

} // namespace
