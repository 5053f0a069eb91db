// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QListView>

#include "SentenceListModel.h"
#include "settings/Settings.h"

class QTimer;

namespace lectoria::reading {
class ReadingSession;
}

namespace lectoria::ui {

/// What the sentence list needs from its window: the playlist update and the commands that
/// reach beyond the list.
class SentenceListOwner
{
public:
    virtual ~SentenceListOwner() = default;
    virtual void UpdatePlaylist() = 0;
    virtual void OpenText() = 0;
    virtual void OpenTopic() = 0;
    virtual void ShowHelp() = 0;
    virtual bool IsTopicMode() const = 0;
    /// Reloads the open lesson in file order (text mode).
    virtual void ReloadLesson() = 0;
};

/// The sentence list: a view over the reading session's playlist with multiple selection where a
/// click toggles, drag-and-drop reordering with a drop indicator and auto-scroll, and the context
/// menu of list commands.
///
/// The rows and their data (a topic result's path and highlight patterns) live in the session, so
/// reordering and deleting keep every piece of data with its sentence; the selection is what the
/// session holds as the rows chosen for reading.
class CSpecialListBox : public QListView
{
    Q_OBJECT

signals:
    /// The list menu's "导入课文" command.
    void importLessonRequested();
    /// The user changed which rows are selected, or moved a selected row.
    void chosenChanged();

public:
    CSpecialListBox(SentenceListOwner& owner, reading::ReadingSession& session, QWidget* parent = nullptr);
    ~CSpecialListBox() override;

    /// Item colours: text, background and the drop indicator's line.
    void SetColors(settings::Rgb text, settings::Rgb background, settings::Rgb line);
    settings::Rgb textColor() const { return m_text; }
    settings::Rgb backgroundColor() const { return m_background; }
    settings::Rgb lineColor() const { return m_line; }

    // The list commands, as the context menu runs them.
    void SelectAllItems();
    void SelectNoItems();
    void DeleteAllItems();
    void DeleteSelectedItems();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void ArrangeTexts();
    void ChooseColors();

    // The rows as the user sees them.
    int count() const;
    QString rowText(int row) const;
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    /// The selected rows, ascending.
    std::vector<int> SelectedRows() const;
    int currentRow() const;
    /// Makes `row` the current row without changing the selection.
    void SetCurrentRow(int row);
    /// Where row `row` is drawn in the viewport.
    QRect RowRect(int row) const;
    /// The row under `point` of the viewport, or -1.
    int RowAt(const QPoint& point) const;

    /// Moves item `source` before item `target` (-1: after the last item), as a drop does.
    void MoveItem(int source, int target);

    /// The auto-scroll interval for a point `distance` pixels beyond the list's edge.
    static int AutoScrollInterval(int distance, int itemHeight);

    int dropTarget() const { return m_dropTarget; }
    int scrollInterval() const { return m_scrollInterval; }
    /// The colour dialog's choice; tests replace it. Returns false when cancelled.
    std::function<bool(settings::Rgb&, settings::Rgb&, settings::Rgb&)> chooseColors;

    QMenu* CreateContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// A command of the list's menu, by its id.
    void RunMenuCommand(int id);
    void ApplyColors();
    void AutoScroll(int y);
    void StopAutoScroll();
    void ScrollStep(int step);
    void MoveDropIndicator(int target);
    void MoveCurrent(int step);
    /// The session's chosen rows become the selection's rows again.
    void StoreChosen();
    QModelIndex IndexOf(int row) const;

    SentenceListOwner& m_owner;
    reading::ReadingSession& m_session;
    SentenceListModel* m_model = nullptr;
    int m_listener = 0;
    /// Rows are being removed, moved or replaced: the selection is brought up to date afterwards.
    int m_rowsChanging = 0;
    settings::Rgb m_text{0, 0, 0};
    settings::Rgb m_background{219, 255, 200};
    settings::Rgb m_line{255, 0, 0};
    int m_dragSource = -1;
    int m_dropTarget = -1;
    bool m_dragging = false;
    int m_scrollInterval = 0;
    QTimer* m_scrollDown = nullptr;
    QTimer* m_scrollUp = nullptr;
};

} // namespace lectoria::ui
