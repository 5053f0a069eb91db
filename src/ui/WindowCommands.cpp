// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCommands.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "ButtonStyle.h"

namespace lectoria::ui {

namespace {

using P = CommandPlace;

constexpr CommandPlacement In(P place, int group = 0)
{
    // Shorthand for a table placement. The group defaults to 0.
    return CommandPlacement{place, group};
}

// Every command once. A menu lists the rows offered in it in this order, with a separator where
// the group changes.
constexpr CommandRow kRows[] = {
    // The sentence list's own commands.
    {kSelectAllCommand, "选择全部(&A)", nullptr, "select-all", 0, false, {In(P::ListMenu, 0)}},
    {kSelectNoneCommand, "全部不选(&N)", nullptr, "select-none", 0, false, {In(P::ListMenu, 0)}},
    {kDeleteAllCommand, "删除全部(&G)", nullptr, "delete-all", 0, false, {In(P::ListMenu, 1)}},
    {kDeleteSelectedCommand, "删除选中(&W)", nullptr, "delete", 0, false, {In(P::ListMenu, 1)}},
    {kMoveUpCommand, "上移选中(&U)", nullptr, "move-up", 0, false, {In(P::ListMenu, 2)}},
    {kMoveDownCommand, "下移选中(&D)", nullptr, "move-down", 0, false, {In(P::ListMenu, 2)}},
    // Reading, from the bottom bar and the keys.
    {kStartReadingCommand, nullptr, "开始朗读,热键为F2", "start", Qt::Key_F2, false, {In(P::BottomBar)}},
    {kPauseReadingCommand, nullptr, "暂停朗读,热键为F3", "pause", Qt::Key_F3, false, {In(P::BottomBar)}},
    {kStopReadingCommand, nullptr, "停止朗读,热键为F4", "stop", Qt::Key_F4, false, {In(P::BottomBar)}},
    {kPreviousSentenceCommand, nullptr, "朗读前一文本,热键为PageUp", "previous", Qt::Key_PageUp, true,
     {In(P::BottomBar)}},
    {kNextSentenceCommand, nullptr, "朗读后一文本,热键为PageDown", "next", Qt::Key_PageDown, true,
     {In(P::BottomBar)}},
    {kVolumeCommand, nullptr, "声音大小", "volume", 0, false, {In(P::BottomBar)}},
    {kExitCommand, nullptr, "退出软件", "exit", 0, false, {In(P::BottomBar)}},
    // Where the list comes from.
    {kOpenTextCommand, "打开文本(&T)", "按课文模式打开文本", "open-lesson", 0, false,
     {In(P::BottomBar), In(P::ListMenu, 3)}},
    {kOpenTopicCommand, "打开专题(&B)", "按语法主题模式打开文本", "open-topic", 0, false,
     {In(P::BottomBar), In(P::ListMenu, 3)}},
    {kImportLessonCommand, "导入课文(&I)", nullptr, "open-lesson", 0, false, {In(P::ListMenu, 3)}},
    {kArrangeTextsCommand, "排列文本(&S)", nullptr, "arrange", 0, false, {In(P::ListMenu, 3)}},
    {kListColorCommand, "选择颜色(&C)", nullptr, "colour", 0, false, {In(P::ListMenu, 4)}},
    // The client area.
    {kCancelClientColorCommand, "取消窗口界面颜色(&Q)", nullptr, "colour-off", 0, false, {In(P::ClientMenu, 0)}},
    {kSetClientColorCommand, "设置窗口界面颜色(&C)", nullptr, "colour", 0, false, {In(P::ClientMenu, 0)}},
    {kSetGrammarColorCommand, "设置语法窗口颜色(&D)", nullptr, "colour", 0, false, {In(P::ClientMenu, 1)}},
    {kToggleListCommand, "列表框显示开关(&L)\tF5", nullptr, "list-toggle", Qt::Key_F5, false, {In(P::ClientMenu, 2)}},
    {kToggleGrammarCommand, "语法框显示开关(&G)\tF6", nullptr, "grammar-toggle", Qt::Key_F6, false,
     {In(P::ClientMenu, 2)}},
    {kToggleWholeCommand, "整句框显示开关(&W)\tF7", nullptr, "whole-toggle", Qt::Key_F7, false,
     {In(P::ClientMenu, 2)}},
    {kWordBookCommand, "生词本(&B)\tCtrl+B", nullptr, "word-book", (Qt::CTRL | Qt::Key_B).toCombined(), false,
     {In(P::ClientMenu, 3)}},
    // The window, from its system menu.
    {kRestoreCommand, "还原(&R)", nullptr, nullptr, 0, false, {In(P::SystemMenu, 0)}},
    {kMoveCommand, "移动(&M)", nullptr, nullptr, 0, false, {In(P::SystemMenu, 0)}},
    {kSizeCommand, "大小(&S)", nullptr, nullptr, 0, false, {In(P::SystemMenu, 0)}},
    {kMinimizeCommand, "最小化(&N)", nullptr, nullptr, 0, false, {In(P::SystemMenu, 0)}},
    {kMaximizeCommand, "最大化(&X)", nullptr, nullptr, 0, false, {In(P::SystemMenu, 0)}},
    {kCancelTitleColorCommand, "取消标题栏颜色(&Q)", nullptr, "colour-off", 0, false, {In(P::SystemMenu, 1)}},
    {kSetTitleColorCommand, "设置标题栏颜色(&C)", nullptr, "colour", 0, false, {In(P::SystemMenu, 1)}},
    {kFullScreenCommand, "全屏显示开关(&F)       F8", nullptr, "full-screen", Qt::Key_F8, false,
     {In(P::SystemMenu, 1)}},
    // The current-sentence pane: its colours, the sentence's grammar and speaking practice.
    {kCurrentPaneColorCommand, "选择颜色(&C)", nullptr, "colour", 0, false, {In(P::CurrentMenu, 0)}},
    {kTopicOfSelectionCommand, "打开主题(&S)", nullptr, "open-topic", 0, false, {In(P::CurrentMenu, 1)}},
    {kGrammarAnalysisCommand, "语法分析(&A)\tF9", nullptr, "analyse", Qt::Key_F9, false, {In(P::CurrentMenu, 1)}},
    {kShadowingCommand, "跟读开关(&R)\tF10", nullptr, "shadow", Qt::Key_F10, false, {In(P::CurrentMenu, 2)}},
    {kPlayBackRecordingCommand, "跟读后回放录音(&B)", nullptr, nullptr, 0, false, {In(P::CurrentMenu, 2)}},
    {kReplayRecordingCommand, "回放跟读录音(&P)\tF11", nullptr, "replay", Qt::Key_F11, false,
     {In(P::CurrentMenu, 2)}},
    {kSpeechPictureCommand, "跟读对比(&V)\tF12", nullptr, "speech-picture", Qt::Key_F12, false,
     {In(P::CurrentMenu, 2)}},
    // The whole-sentence pane.
    {kWholePaneColorCommand, "选择颜色(&C)", nullptr, "colour", 0, false, {In(P::WholeMenu, 0)}},
    // Last in every menu but the system menu, where Close follows.
    {kHelpCommand, "帮助系统", nullptr, "help", Qt::Key_F1, false,
     {In(P::ClientMenu, 4), In(P::SystemMenu, 1), In(P::ListMenu, 5), In(P::CurrentMenu, 3), In(P::WholeMenu, 1)}},
    {kCloseCommand, "关闭(&C)\tAlt+F4", nullptr, nullptr, 0, false, {In(P::SystemMenu, 2)}},
    {kSwallowEscapeCommand, "", nullptr, nullptr, Qt::Key_Escape, false, {}},
};

std::optional<CommandPlacement> PlacementIn(const CommandRow& row, CommandPlace place)
{
    // Empty placement slots are skipped. The first placement for `place` is returned, or nullopt
    // when the row is not offered there.
    for (const auto& placement : row.places) {
        if (placement && placement->place == place) {
            return placement;
        }
    }
    return std::nullopt;
}

/// The window's actions serve every place but the list, whose menu works on the list itself.
bool HasWindowAction(const CommandRow& row)
{
    // Any row with a key gets an action, even one offered in no place. For example, the Escape row
    // becomes a window shortcut for Escape. Rows offered only in the list menu and without a key
    // get no action, so action(id) returns nullptr for them.
    if (row.key != 0) {
        return true;
    }
    for (const CommandPlace place :
         {P::BottomBar, P::ClientMenu, P::SystemMenu, P::CurrentMenu, P::WholeMenu}) {
        if (row.IsIn(place)) {
            return true;
        }
    }
    return false;
}

/// Whether a command's key may also go on to the focused control: only to a view it scrolls (the
/// list, a pane). A drop-down list, a spin box or a slider would take it as a new value, and
/// moving through sentences must never change a setting.
bool ScrollsWithKey(const QWidget* focus)
{
    // List views and text edits derive from QAbstractScrollArea. Combo boxes, spin boxes and
    // sliders do not, so they never receive the re-sent key.
    return qobject_cast<const QAbstractScrollArea*>(focus) != nullptr;
}

/// Menus of the list and the panes stand between separators of their own.
bool IsFramed(CommandPlace place)
{
    return place == P::ListMenu || place == P::CurrentMenu || place == P::WholeMenu;
}

} // namespace

bool CommandRow::IsIn(CommandPlace place) const
{
    // A row offered in a place under any group counts as in it.
    return PlacementIn(*this, place).has_value();
}

QString CommandRow::ActionText() const
{
    // Menu rows show their text, and bar rows without text fall back to their tip. For example,
    // the volume row's action text is "声音大小". A row with neither gets an empty string.
    return QString::fromUtf8(text != nullptr ? text : tip != nullptr ? tip : "");
}

std::span<const CommandRow> CommandTable()
{
    // A view of the static table, valid for the whole run of the program.
    return kRows;
}

const CommandRow* FindCommand(int id)
{
    // A linear search through the table that returns the first row with this id. Unknown ids give
    // nullptr.
    for (const CommandRow& row : kRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

QIcon CommandIcon(int id)
{
    const CommandRow* row = FindCommand(id);
    // An unknown id or a row without an icon name gives an empty QIcon.
    return row == nullptr || row->icon == nullptr ? QIcon() : ToolIcon(QString::fromLatin1(row->icon));
}

QMenu* BuildCommandMenu(CommandPlace place, QWidget* parent,
                        const std::function<QAction*(const CommandRow&, QMenu*)>& actionFor)
{
    // The menu is a child of `parent`, so that parent deletes it. With a null parent the caller
    // owns it.
    auto* menu = new QMenu(parent);
    if (IsFramed(place)) {
        menu->addSeparator();
    }
    // Holds the previous item's group and stays empty before the first one, so a group change
    // never puts a separator at the top. For example, the client menu's groups 0,0,1,2,2,2,3,4
    // give four separators.
    std::optional<int> group;
    for (const CommandRow& row : kRows) {
        const std::optional<CommandPlacement> placement = PlacementIn(row, place);
        if (!placement) {
            continue;
        }
        if (group && *group != placement->group) {
            menu->addSeparator();
        }
        group = placement->group;
        menu->addAction(actionFor(row, menu));
    }
    if (IsFramed(place)) {
        menu->addSeparator();
    }
    return menu;
}

WindowCommands::WindowCommands(QWidget* window) : QObject(window), m_window(window)
{
    // One QAction per row that has a window action, owned by this object. Adding it to the window
    // makes its shortcut work anywhere in that window.
    for (const CommandRow& row : kRows) {
        if (!HasWindowAction(row)) {
            continue;
        }
        auto* action = new QAction(row.ActionText(), this);
        action->setData(row.id);
        // The bar's buttons draw their own icons; a menu item shows the row's.
        const bool inMenu = std::any_of(row.places.begin(), row.places.end(), [](const auto& placement) {
            return placement && placement->place != P::BottomBar;
        });
        if (row.icon != nullptr && inMenu) {
            action->setIcon(CommandIcon(row.id));
        }
        if (row.key != 0) {
            // Qt::WindowShortcut makes the key work wherever focus is within the window. The key
            // is hidden in context menus because texts such as "...\tF5" already show it.
            action->setShortcut(QKeySequence(row.key));
            action->setShortcutContext(Qt::WindowShortcut);
            action->setShortcutVisibleInContextMenu(false);
        }
        // The PageUp and PageDown rows are filtered here, so their key can also reach the view it
        // was typed in.
        if (row.passKeyOn) {
            m_passKeyOn.insert(action);
            action->installEventFilter(this);
        }
        window->addAction(action);
        m_actions.emplace(row.id, action);
    }
}

QAction* WindowCommands::action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void WindowCommands::Bind(int id, std::function<void()> handler)
{
    // Asserts that the id has a window action. Binding the same id twice runs both handlers on
    // each trigger.
    QAction* command = action(id);
    Q_ASSERT(command != nullptr);
    connect(command, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

void WindowCommands::Run(int id) const
{
    // Ids without an action are ignored.
    if (QAction* command = action(id)) {
        command->trigger();
    }
}

bool WindowCommands::eventFilter(QObject* watched, QEvent* event)
{
    auto* command = qobject_cast<QAction*>(watched);
    // Only Shortcut events of the pass-on actions are handled here. Everything else takes the
    // default path.
    if (event->type() != QEvent::Shortcut || command == nullptr || !m_passKeyOn.contains(command)) {
        return QObject::eventFilter(watched, event);
    }
    // The key goes to the control it was typed in, even when the command moves the focus.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    command->trigger();
    // The key is re-sent only to a scrolling view inside this window.
    if (focus != nullptr && (focus == m_window || m_window->isAncestorOf(focus)) && ScrollsWithKey(focus)) {
        // The first key of the shortcut sequence is rebuilt as a plain key press.
        const QKeyCombination key = command->shortcut()[0];
        QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        // Qt looks for a shortcut in every key it delivers; while the command is off, this one
        // goes to the control.
        command->setEnabled(false);
        QCoreApplication::sendEvent(focus, &press);
        command->setEnabled(true);
    }
    // Returning true consumes the Shortcut event, so the action's own handling does not trigger it
    // a second time.
    return true;
}

QMenu* WindowCommands::CreateMenu(CommandPlace place, QWidget* parent) const
{
    return BuildCommandMenu(place, parent, [this](const CommandRow& row, QMenu*) { return action(row.id); });
}

QMenu* WindowCommands::CreateSystemMenu(QWidget* parent) const
{
    const QWidget* window = m_window->window();
    const Qt::WindowStates state = window->windowState();
    // Full screen counts as maximized, so Restore is enabled and Move disabled there as well.
    const bool maximized = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const bool minimized = state & Qt::WindowMinimized;
    const bool normal = !maximized && !minimized;
    // Equal minimum and maximum sizes mean a fixed-size window, and then Size and Maximize are
    // disabled.
    const bool resizable = window->minimumSize() != window->maximumSize();
    const std::pair<int, bool> windowItems[] = {
        {kRestoreCommand, !normal},
        {kMoveCommand, normal},
        {kSizeCommand, normal && resizable},
        {kMinimizeCommand, !minimized},
        {kMaximizeCommand, !maximized && resizable},
    };
    for (const auto& [id, enabled] : windowItems) {
        // These enabled states stay on the shared actions after the menu closes, until the next
        // call sets them again.
        action(id)->setEnabled(enabled);
    }
    return CreateMenu(CommandPlace::SystemMenu, parent);
}

} // namespace lectoria::ui
