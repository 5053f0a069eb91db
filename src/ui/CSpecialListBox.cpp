// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSpecialListBox.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "WindowCommands.h"
#include "reading/ReadingSession.h"

namespace lectoria::ui {

namespace {

// Builds an opaque QColor from the three channels.
QColor ToQColor(settings::Rgb color)
{
    return QColor(color.red, color.green, color.blue);
}

} // namespace

CSpecialListBox::CSpecialListBox(SentenceListOwner& owner, reading::ReadingSession& session, QWidget* parent)
    : QListView(parent), m_owner(owner), m_session(session), m_model(new SentenceListModel(session, this)),
      m_scrollDown(new QTimer(this)), m_scrollUp(new QTimer(this))
{
    setModel(m_model);
    // In MultiSelection a click toggles that row without clearing the other selected rows.
    setSelectionMode(QAbstractItemView::MultiSelection);
    // With ScrollPerItem the vertical scroll bar's value counts rows, so ScrollStep's ±1 moves the
    // view by exactly one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With uniform item sizes Qt sizes every row like the last one, so one long last title would
    // bring a horizontal scroll bar; the list scrolls only up and down, long titles are cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Every row is one line of the same font: the view lays out 180,000 results without measuring
    // each of them.
    setUniformItemSizes(true);
    setToolTip(QStringLiteral("List"));
    connect(m_scrollDown, &QTimer::timeout, this, [this] { ScrollStep(+1); });
    connect(m_scrollUp, &QTimer::timeout, this, [this] { ScrollStep(-1); });
    // Scrolling by the scroll bar repaints the whole list, so no stale indicator stays behind.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // A selection change made by the user is written to the session as the chosen rows and
    // announced with chosenChanged.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_rowsChanging > 0) {
            return; // the rows themselves are changing; the selection is taken once they have
        }
        StoreChosen();
        emit chosenChanged();
    });
    // The model is told first (it was created first), so the selection has followed the rows when
    // the list hears of the change.
    m_listener = m_session.Listen([this](const reading::ReadingSession::Notice& notice) {
        using Change = reading::ReadingSession::Change;
        // Only Reset, Removed and Moved notices are handled, because those are the changes that
        // shift rows under the selection. Other changes are ignored.
        if (notice.change != Change::Reset && notice.change != Change::Removed && notice.change != Change::Moved) {
            return;
        }
        // An "about" notice comes before the change. The counter makes the selection handler skip
        // the in-between selections, and it stays balanced across nested notices.
        if (notice.about) {
            ++m_rowsChanging;
            return;
        }
        --m_rowsChanging;
        // After a reset the dragged rows no longer exist, so any drag and auto-scroll in progress
        // is dropped.
        if (notice.change == Change::Reset) {
            StopAutoScroll();
            m_dragSource = -1;
            m_dropTarget = -1;
            m_dragging = false;
        }
        // The settled selection is stored once. No chosenChanged is emitted here, because the user
        // did not make the change.
        StoreChosen();
    });
    ApplyColors();
}

CSpecialListBox::~CSpecialListBox()
{
    // Stops the session from calling this listener once the list is gone.
    m_session.Unlisten(m_listener);
}

void CSpecialListBox::StoreChosen()
{
    m_session.SetChosen(SelectedRows());
}

QModelIndex CSpecialListBox::IndexOf(int row) const
{
    return m_model->index(row, 0);
}

int CSpecialListBox::count() const
{
    return m_model->rowCount();
}

QString CSpecialListBox::rowText(int row) const
{
    return IndexOf(row).data().toString();
}

bool CSpecialListBox::IsRowSelected(int row) const
{
    return selectionModel()->isSelected(IndexOf(row));
}

void CSpecialListBox::SetRowSelected(int row, bool selected)
{
    const QModelIndex index = IndexOf(row);
    if (index.isValid()) {
        selectionModel()->select(index, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    }
}

// Selection ranges can overlap and come out of order, so the rows are sorted and made unique. For
// example, ranges [3..4] and [1..3] push 3,4,1,2,3 and return 1,2,3,4.
std::vector<int> CSpecialListBox::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CSpecialListBox::currentRow() const
{
    // -1 when there is no current index.
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void CSpecialListBox::SetCurrentRow(int row)
{
    // NoUpdate moves only the current index and leaves the selection as it is.
    selectionModel()->setCurrentIndex(IndexOf(row), QItemSelectionModel::NoUpdate);
}

QRect CSpecialListBox::RowRect(int row) const
{
    return visualRect(IndexOf(row));
}

int CSpecialListBox::RowAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CSpecialListBox::SetColors(settings::Rgb text, settings::Rgb background, settings::Rgb line)
{
    m_text = text;
    m_background = background;
    m_line = line;
    ApplyColors();
}

void CSpecialListBox::ApplyColors()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, ToQColor(m_text));
    colours.setColor(QPalette::Base, ToQColor(m_background));
    // Base paints behind the rows; Window is given the same background colour.
    colours.setColor(QPalette::Window, ToQColor(m_background));
    setPalette(colours);
    viewport()->update();
}

// selectAll and clearSelection go through the selection handler, which stores the chosen rows. The
// owner then rebuilds its playlist.
void CSpecialListBox::SelectAllItems()
{
    selectAll();
    m_owner.UpdatePlaylist();
}

void CSpecialListBox::SelectNoItems()
{
    clearSelection();
    m_owner.UpdatePlaylist();
}

void CSpecialListBox::DeleteAllItems()
{
    // An empty list replaces all the sentences.
    m_session.SetSentences({});
    m_owner.UpdatePlaylist();
}

void CSpecialListBox::DeleteSelectedItems()
{
    std::vector<int> rows = SelectedRows();
    // With nothing selected nothing is removed and the playlist is not updated.
    if (rows.empty()) {
        return;
    }
    m_session.RemoveSentences(std::move(rows));
    m_owner.UpdatePlaylist();
}

// Moves the current row one step up or down. Nothing happens without a current row or past either
// end. For example, current 2 with step +1 gives target 3 and MoveSentence(2, 4), which places it
// before row 4, that is at row 3.
void CSpecialListBox::MoveCurrent(int step)
{
    const int current = currentRow();
    const int target = current + step;
    if (current < 0 || target < 0 || target >= count()) {
        return;
    }
    {
        // Blocks only this view's own signals, so chosenChanged stays silent while the row moves
        // and is selected. The selection model's handler still runs.
        const QSignalBlocker blocker(this);
        // Before the row that follows its new place: one further down when it moves down.
        m_session.MoveSentence(current, step > 0 ? target + 1 : target);
        // The moved row ends up selected whether or not it was selected before.
        selectionModel()->select(IndexOf(target), QItemSelectionModel::Select);
        SetCurrentRow(target);
    }
    StoreChosen();
    m_owner.UpdatePlaylist();
}

void CSpecialListBox::MoveSelectedUp()
{
    MoveCurrent(-1);
}

void CSpecialListBox::MoveSelectedDown()
{
    MoveCurrent(+1);
}

void CSpecialListBox::ArrangeTexts()
{
    // Arranging is refused in topic mode with a message. Otherwise the lesson is reloaded in file
    // order.
    if (m_owner.IsTopicMode()) {
        QMessageBox::information(this, QStringLiteral("Lectoria"), QStringLiteral("主题播放状态下不能排列文本"));
        return;
    }
    m_owner.ReloadLesson();
    m_owner.UpdatePlaylist();
}

void CSpecialListBox::ChooseColors()
{
    // The dialog works on copies. Without a chooseColors function, or when it returns false, the
    // colours stay unchanged.
    settings::Rgb text = m_text;
    settings::Rgb background = m_background;
    settings::Rgb line = m_line;
    if (chooseColors && chooseColors(text, background, line)) {
        SetColors(text, background, line);
    }
}

QMenu* CSpecialListBox::CreateContextMenu()
{
    return BuildCommandMenu(CommandPlace::ListMenu, this, [this](const CommandRow& row, QMenu* menu) {
        // Each action carries its command id both as data and in its slot. BuildCommandMenu
        // decides which rows appear.
        auto* action = new QAction(CommandIcon(row.id), row.ActionText(), menu);
        action->setData(row.id);
        connect(action, &QAction::triggered, this, [this, id = row.id] { RunMenuCommand(id); });
        return action;
    });
}

void CSpecialListBox::RunMenuCommand(int id)
{
    switch (id) {
    case kSelectAllCommand:
        return SelectAllItems();
    case kSelectNoneCommand:
        return SelectNoItems();
    case kDeleteAllCommand:
        return DeleteAllItems();
    case kDeleteSelectedCommand:
        return DeleteSelectedItems();
    case kMoveUpCommand:
        return MoveSelectedUp();
    case kMoveDownCommand:
        return MoveSelectedDown();
    case kOpenTextCommand:
        return m_owner.OpenText();
    case kOpenTopicCommand:
        return m_owner.OpenTopic();
    case kImportLessonCommand:
        emit importLessonRequested();
        return;
    case kArrangeTextsCommand:
        return ArrangeTexts();
    case kListColorCommand:
        return ChooseColors();
    case kHelpCommand:
        return m_owner.ShowHelp();
    default:
        // An id without a case asserts in debug builds; in release builds it does nothing.
        Q_ASSERT_X(false, "CSpecialListBox", "a list menu command without a handler");
    }
}

void CSpecialListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu();
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Every press clears the drag state. Only a left press records a drag source, which is -1 below
// the last row.
void CSpecialListBox::mousePressEvent(QMouseEvent* event)
{
    m_dragSource = -1;
    m_dropTarget = -1;
    m_dragging = false;
    m_scrollInterval = 0;
    if (event->button() == Qt::LeftButton) {
        m_dragSource = RowAt(event->position().toPoint());
    }
    QListView::mousePressEvent(event);
}

void CSpecialListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Without the left button held, the base class handles the move.
    if (!(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // Any move with the left button held from a row starts a drag, with no distance threshold. The
    // base handler is skipped while the button is held.
    if (m_dragSource != -1 && !m_dragging) {
        m_dragging = true;
    }
    if (!m_dragging) {
        return;
    }
    // Moving with the button held reorders; it never sweeps a selection over the items.
    const QPoint point = event->position().toPoint();
    // Items scrolled out of view still answer indexAt, so the visible area is asked first: beyond
    // it the list scrolls, and the drop target stays on a visible item.
    if (!viewport()->rect().contains(point)) {
        AutoScroll(point.y());
        return;
    }
    StopAutoScroll();
    const int target = RowAt(point);
    // Repaints only when the drop target actually changes.
    if (target != m_dropTarget) {
        MoveDropIndicator(target);
    }
}

void CSpecialListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The item moves only when the button is released inside the viewport; a release outside drops
    // the drag.
    if (m_dragSource != -1 && m_dragging) {
        StopAutoScroll();
        m_dragging = false;
        if (viewport()->rect().contains(event->position().toPoint())) {
            MoveItem(m_dragSource, m_dropTarget);
        }
        viewport()->update();
    }
    m_dragSource = -1;
    m_dropTarget = -1;
    // The playlist is updated on every release, including a plain click. The base handler then
    // toggles the clicked row.
    m_owner.UpdatePlaylist();
    QListView::mouseReleaseEvent(event);
}

void CSpecialListBox::MoveItem(int source, int target)
{
    // Out-of-range sources, drops onto the source itself and targets past the end are ignored. For
    // example, source 5 and target 2 put row 5 before row 2, so it becomes row 2.
    if (source < 0 || source >= count() || source == target || target >= count()) {
        return;
    }
    const int top = verticalScrollBar()->value();
    // The selection follows the moved row, selected or not, as the model announces the move.
    m_session.MoveSentence(source, target == -1 ? count() : target);
    // Restores the scroll position the move may have changed, so the view does not jump.
    verticalScrollBar()->setValue(top);
    viewport()->update();
    emit chosenChanged();
}

int CSpecialListBox::AutoScrollInterval(int distance, int itemHeight)
{
    // 250 ms divided by the whole rows beyond the edge plus one. With 16 px items, distance 40
    // gives 40/16 = 2 and 250/3 = 83 ms; less than one row gives 250 ms. std::max guards against a
    // zero item height.
    return 250 / (distance / std::max(itemHeight, 1) + 1);
}

void CSpecialListBox::AutoScroll(int y)
{
    const int height = viewport()->height();
    QTimer* timer = nullptr;
    int distance = 0;
    if (y > height) {
        timer = m_scrollDown;
        distance = y - height;
    } else if (y < 0) {
        timer = m_scrollUp;
        distance = -y;
    } else {
        StopAutoScroll();
        return;
    }
    // Item height comes from the first row, or from the font when the list is empty.
    const int itemHeight = count() > 0 ? RowRect(0).height() : fontMetrics().height();
    const int interval = AutoScrollInterval(distance, itemHeight);
    // When the interval is unchanged, the running timer is left alone, so holding the pointer
    // still keeps its rhythm.
    if (interval == m_scrollInterval) {
        return;
    }
    m_scrollInterval = interval;
    (timer == m_scrollDown ? m_scrollUp : m_scrollDown)->stop();
    timer->start(interval);
    ScrollStep(timer == m_scrollDown ? +1 : -1);
}

void CSpecialListBox::StopAutoScroll()
{
    m_scrollDown->stop();
    m_scrollUp->stop();
    m_scrollInterval = 0;
}

void CSpecialListBox::ScrollStep(int step)
{
    // -1 means "after the last item". From -1, a step down stays at -1 and a step up goes to the
    // last row. Past the end becomes -1 and before the start becomes 0.
    int target = m_dropTarget + step;
    if (m_dropTarget == -1) {
        // "After the last item" moves up to the last item, and no further down.
        target = step > 0 ? -1 : count() - 1;
    } else if (target >= count()) {
        target = -1;
    } else if (target < 0) {
        target = 0;
    }
    MoveDropIndicator(target);
    // Because of ScrollPerItem this scrolls one row.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
}

void CSpecialListBox::MoveDropIndicator(int target)
{
    m_dropTarget = target;
    viewport()->update();
}

void CSpecialListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Nothing is drawn when no drag is under way, when the target is the source row itself, or
    // when the list is empty.
    if (!m_dragging || m_dropTarget == m_dragSource || count() == 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(ToQColor(m_line), 1));
    // For "after the last item", lines are drawn at the top and bottom of the last row, only while
    // its bottom-left corner is visible.
    if (m_dropTarget == -1) {
        const QRect last = RowRect(count() - 1);
        if (viewport()->rect().contains(last.bottomLeft())) {
            painter.drawLine(last.left(), last.top(), last.right(), last.top());
            painter.drawLine(last.left(), last.bottom(), last.right(), last.bottom());
        }
        return;
    }
    const QRect rect = RowRect(m_dropTarget);
    if (!viewport()->rect().contains(rect.topLeft())) {
        return;
    }
    // Otherwise an open bracket is drawn one pixel inside the target row: top, left side and
    // bottom.
    painter.drawLine(rect.left(), rect.top() + 1, rect.right(), rect.top() + 1);
    painter.drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 1);
    painter.drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
}

} // namespace lectoria::ui
