// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace lectoria::ui {

/// The program's version, as the build sets it.
QString ProductVersion();

/// The about box: product name, version, maker and purpose, and the link "帮助系统" to the help
/// page.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);

    QLabel* helpLink() const { return m_helpLink; }

signals:
    /// The help link was clicked.
    void helpPageRequested();

private:
    QLabel* m_helpLink = nullptr;
};

/// A window showing the help page shipped with the program, with a button for the about box.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    QPushButton* aboutButton() const { return m_aboutButton; }

private:
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_aboutButton = nullptr;
};

/// Opens the help window of `parent`, or brings its open one to the front.
HelpWindow* OpenHelpWindow(QWidget* parent);

/// The help command (F1, "帮助系统"): opens the help window itself, so that the help is one step
/// away instead of behind a link in the about box.
void ShowHelp(QWidget* parent);

/// Runs the about box over `parent`; when its help link was clicked, opens the help window of
/// `helpOwner` once the box has closed.
void ShowAbout(QWidget* parent, QWidget* helpOwner);

} // namespace lectoria::ui
