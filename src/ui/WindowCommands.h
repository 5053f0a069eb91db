// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>

#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace lectoria::ui {

/// Ids of the main window's commands. The bottom bar's buttons keep their control ids and the
/// menus' commands their menu ids, the numbers the profile's older copies and bug reports know;
/// code names them only by these names.
enum WindowCommandId : int
{
    kStartReadingCommand = 1082,
    kPauseReadingCommand = 1083,
    kStopReadingCommand = 1084,
    kPreviousSentenceCommand = 1085,
    kNextSentenceCommand = 1086,
    kVolumeCommand = 1087,
    kExitCommand = 1088,
    kOpenTextCommand = 1010,
    kOpenTopicCommand = 1011,
    kCancelClientColorCommand = 32796,
    kSetClientColorCommand = 32794,
    kSetGrammarColorCommand = 32786,
    kToggleListCommand = 32789,
    kToggleGrammarCommand = 32791,
    kToggleWholeCommand = 32790,
    /// Escape: taken by the window so that it never closes it nor reaches a control.
    kSwallowEscapeCommand = 1,
    // The system menu: the program's four items, and the window commands every window has (the
    // ids a Windows system menu gives them).
    kFullScreenCommand = 1201,
    kCancelTitleColorCommand = 1202,
    kSetTitleColorCommand = 1203,
    kHelpCommand = 1204,
    kGrammarAnalysisCommand = 1205,
    // Speaking practice.
    kShadowingCommand = 1206,
    kPlayBackRecordingCommand = 1207,
    kReplayRecordingCommand = 1208,
    kSpeechPictureCommand = 1209,
    /// "生词本": the kept words.
    kWordBookCommand = 1210,
    kImportLessonCommand = 1211,
    // The sentence list's menu.
    kSelectAllCommand = 32772,
    kSelectNoneCommand = 32773,
    kDeleteAllCommand = 32771,
    kDeleteSelectedCommand = 32774,
    kMoveUpCommand = 32775,
    kMoveDownCommand = 32776,
    kArrangeTextsCommand = 32797,
    kListColorCommand = 32784,
    // The panes' menus.
    kCurrentPaneColorCommand = 32806,
    kTopicOfSelectionCommand = 32807,
    kWholePaneColorCommand = 32788,
    kSizeCommand = 0xF000,
    kMoveCommand = 0xF010,
    kMinimizeCommand = 0xF020,
    kMaximizeCommand = 0xF030,
    kCloseCommand = 0xF060,
    kRestoreCommand = 0xF120,
};

/// Where a command is offered.
enum class CommandPlace : unsigned
{
    BottomBar,   ///< a button of the bottom bar
    ClientMenu,  ///< the client area's menu
    SystemMenu,  ///< the window's system menu
    ListMenu,    ///< the sentence list's menu
    CurrentMenu, ///< the current-sentence pane's menu
    WholeMenu,   ///< the whole-sentence pane's menu
};

/// A command's place in a menu: menus list their commands in the table's order, with a
/// separator wherever the group changes.
struct CommandPlacement
{
    CommandPlace place = CommandPlace::BottomBar;
    int group = 0;
};

/// One command: everything about it but what it does.
struct CommandRow
{
    WindowCommandId id;
    /// The menu text, with its key hint exactly as shown; null: the tool tip.
    const char* text;
    /// The bottom-bar button's tool tip, or null.
    const char* tip;
    /// The icon's name (":/icons/<name>.svg"), or null.
    const char* icon;
    int key;
    /// The key also goes on to the focused control when that is a view it scrolls, so PageDown in
    /// the list also scrolls it; a focused drop-down list never gets it.
    bool passKeyOn;
    std::array<std::optional<CommandPlacement>, 5> places;

    bool IsIn(CommandPlace place) const;
    /// The text an action shows: the menu text, else the tool tip.
    QString ActionText() const;
};

/// Every command of the main window, its bottom bar and its menus, in menu order.
std::span<const CommandRow> CommandTable();
/// The row of `id`, or null.
const CommandRow* FindCommand(int id);
/// The icon of a command's row; a null icon for an id without one.
QIcon CommandIcon(int id);

/// Builds the menu of `place`: for each row offered there, in the table's order, the action
/// `actionFor` gives, with the menu's separators.
QMenu* BuildCommandMenu(CommandPlace place, QWidget* parent,
                        const std::function<QAction*(const CommandRow&, QMenu*)>& actionFor);

/// The main window's commands, declared once: each is a QAction with its text, icon and key,
/// added to the window so that its key works whichever control has the focus (a control that
/// needs the key itself claims it first, as Qt's shortcut system lets it). Buttons trigger the
/// same actions; the client and system menus list them. The window binds what each one does.
class WindowCommands : public QObject
{
    Q_OBJECT

public:
    explicit WindowCommands(QWidget* window);

    /// The action of a command id; null for an id that is not a window command.
    QAction* action(int id) const;
    /// What the command does when triggered by its key, button or menu item.
    void Bind(int id, std::function<void()> handler);
    /// Runs a command as its button or menu item would.
    void Run(int id) const;

    /// The client area's menu: colours, pane toggles and help.
    QMenu* CreateClientMenu(QWidget* parent) const { return CreateMenu(CommandPlace::ClientMenu, parent); }
    /// The window's system menu: the window commands, enabled as the window's state allows, the
    /// program's four items and Close.
    QMenu* CreateSystemMenu(QWidget* parent) const;
    /// The menu of `place` made of the window's actions.
    QMenu* CreateMenu(CommandPlace place, QWidget* parent) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::map<int, QAction*> m_actions;
    /// Commands whose key, once the command has run, also goes on to the view with the focus.
    std::set<QAction*> m_passKeyOn;
};

} // namespace lectoria::ui
