// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowColours.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "ButtonStyle.h"
#include "CSetEditColorDlg.h"
#include "CSetListColorDlg.h"
#include "CSpecialListBox.h"
#include "TitleBar.h"

namespace lectoria::ui {

namespace {

QColor ToQColor(settings::Rgb color)
{
    // Only the three channels are copied, so the colour is always fully opaque.
    return QColor(color.red, color.green, color.blue);
}

} // namespace

WindowColours::WindowColours(const settings::Settings& settings, ChangePreferences changePreferences,
                             const ColouredControls& controls, QObject* parent)
    : QObject(parent), m_settings(settings), m_changePreferences(std::move(changePreferences)), m_controls(controls)
{
    // The list calls this to choose its colours. The dialog opens on the current three values, and
    // the arguments are overwritten only when the dialog is confirmed. On false they stay
    // untouched.
    m_controls.list->chooseColors = [this](settings::Rgb& text, settings::Rgb& background, settings::Rgb& line) {
        const std::optional<ListColors> chosen =
            CSetListColorDlg::Edit(ListColors{text, background, line}, m_controls.window);
        if (!chosen) {
            return false;
        }
        text = chosen->text;
        background = chosen->background;
        line = chosen->line;
        return true;
    };
}

settings::Rgb WindowColours::ButtonFace()
{
    // Reads the Button role of the application palette. QColor channels lie in 0..255, so the
    // narrowing casts keep the values.
    const QColor face = QApplication::palette().color(QPalette::Button);
    return settings::Rgb{static_cast<std::uint8_t>(face.red()), static_cast<std::uint8_t>(face.green()),
                         static_cast<std::uint8_t>(face.blue())};
}

void WindowColours::StoreListColors()
{
    // The colours are read from the list itself, not from the table, so choices made in the list's
    // own dialog become part of the saved preferences.
    m_changePreferences([this](settings::Settings& preferences) {
        preferences.colorTable[settings::kListText] = m_controls.list->textColor();
        preferences.colorTable[settings::kListBackground] = m_controls.list->backgroundColor();
        preferences.colorTable[settings::kListLine] = m_controls.list->lineColor();
    });
}

void WindowColours::Apply()
{
    using namespace settings;
    const auto& colors = m_settings.colorTable;
    // The pair goes into both the Text/Base and the WindowText/Window roles, so text editors and
    // labels take the same colours. setAutoFillBackground makes the Window colour actually get
    // painted.
    auto paint = [](QWidget* widget, Rgb text, Rgb background) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Text, ToQColor(text));
        palette.setColor(QPalette::Base, ToQColor(background));
        palette.setColor(QPalette::WindowText, ToQColor(text));
        palette.setColor(QPalette::Window, ToQColor(background));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    };
    paint(m_controls.wholePane, colors[kWholeText], colors[kWholeBackground]);
    paint(m_controls.currentPane, colors[kCurrentText], colors[kCurrentBackground]);
    paint(m_controls.grammarPane, colors[kGrammarText], colors[kGrammarBackground]);
    // The status line and the three captions share one pair: the status text on the client
    // background.
    paint(m_controls.statusLine, colors[kStatusText], colors[kClientBackground]);
    paint(m_controls.repeatCaption, colors[kStatusText], colors[kClientBackground]);
    paint(m_controls.intervalCaption, colors[kStatusText], colors[kClientBackground]);
    paint(m_controls.speedCaption, colors[kStatusText], colors[kClientBackground]);
    m_controls.list->SetColors(colors[kListText], colors[kListBackground], colors[kListLine]);
    QPalette client = m_controls.client->palette();
    client.setColor(QPalette::Window, ToQColor(colors[kClientBackground]));
    m_controls.client->setPalette(client);
    m_controls.client->setAutoFillBackground(true);
    // The title bar receives its colours even when isColorTitle is false, and it decides itself
    // how to use them.
    m_controls.titleBar->SetColors(m_settings.isColorTitle, colors[kTitleText], colors[kTitleBackground]);
    RestyleButtons();
}

void WindowColours::RestyleButtons()
{
    const settings::Rgb background = m_settings.colorTable[settings::kClientBackground];
    // buttons() is called each time, so buttons created after a layout change are included. Only
    // IconButton instances are restyled.
    for (QPushButton* pushButton : m_controls.buttons()) {
        if (auto* iconButton = qobject_cast<IconButton*>(pushButton)) {
            iconButton->SetBackground(background);
        }
    }
}

bool WindowColours::EditPair(std::size_t textEntry, std::size_t backgroundEntry)
{
    // Opens on the pair's current table values. A cancelled dialog changes nothing and returns
    // false.
    const std::optional<EditColors> chosen = CSetEditColorDlg::Edit(
        EditColors{m_settings.colorTable[textEntry], m_settings.colorTable[backgroundEntry]}, m_controls.window);
    if (!chosen) {
        return false;
    }
    m_changePreferences([&](settings::Settings& preferences) {
        preferences.colorTable[textEntry] = chosen->text;
        preferences.colorTable[backgroundEntry] = chosen->background;
    });
    Apply();
    return true;
}

void WindowColours::SetClientColors()
{
    // The client colours count as set only after a confirmed dialog. The signal then lets the
    // status line's text be written again in the new colours.
    if (EditPair(settings::kStatusText, settings::kClientBackground)) {
        m_changePreferences([](settings::Settings& preferences) { preferences.isColorClient = true; });
        emit statusColorsChanged();
    }
}

void WindowColours::CancelClientColors()
{
    // Runs whatever the current state: the client background goes back to the platform button face
    // and the status text to black.
    m_changePreferences([](settings::Settings& preferences) {
        preferences.isColorClient = false;
        preferences.colorTable[settings::kClientBackground] = ButtonFace();
        preferences.colorTable[settings::kStatusText] = settings::Rgb{0, 0, 0};
    });
    Apply();
    emit statusColorsChanged();
}

void WindowColours::SetTitleColors()
{
    if (EditPair(settings::kTitleText, settings::kTitleBackground)) {
        // The flag is set after EditPair has already run Apply with the old flag. Apply has to run
        // again so the title bar sees isColorTitle true.
        m_changePreferences([](settings::Settings& preferences) { preferences.isColorTitle = true; });
        Apply();
    }
}

void WindowColours::CancelTitleColors()
{
    // Acts and shows the message only when title colours are on. The colour entries themselves are
    // kept.
    if (m_settings.isColorTitle) {
        m_changePreferences([](settings::Settings& preferences) { preferences.isColorTitle = false; });
        Apply();
        QMessageBox::information(m_controls.window, QStringLiteral("Lectoria"), QStringLiteral("已取消标题栏颜色"));
    }
}

} // namespace lectoria::ui
