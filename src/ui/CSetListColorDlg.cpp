// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSetListColorDlg.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace lectoria::ui {

using namespace colordialog;

// Builds every control at a place given in dialog units of the dialog font, so the whole layout
// scales with that font. The fields stay empty until the first show fills them, and m_picker
// starts as the system colour dialog.
CSetListColorDlg::CSetListColorDlg(ListColors colors, QWidget* parent)
    : QDialog(parent), m_colors(colors), m_picker(DefaultColorPicker())
{
    setWindowTitle(QStringLiteral("Set List Color Dialog"));
    setFont(DialogFont());
    // After setFont, `units` is the dialog's own font, so each `place` call measures with the same
    // font the child controls inherit.
    const QFont& units = font();
    auto place = [&units](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(FromDialogUnits(units, x, y, width, height));
    };

    m_textSwatch = ReadOnlyField(this);
    place(m_textSwatch, 16, 15, 70, 20);
    m_textButton = new QPushButton(QStringLiteral("前景颜色"), this);
    place(m_textButton, 216, 15, 50, 15);
    m_backgroundSwatch = ReadOnlyField(this);
    place(m_backgroundSwatch, 16, 45, 70, 20);
    m_backgroundButton = new QPushButton(QStringLiteral("背景颜色"), this);
    place(m_backgroundButton, 216, 45, 50, 15);
    m_lineSwatch = ReadOnlyField(this);
    place(m_lineSwatch, 16, 75, 70, 20);
    m_lineButton = new QPushButton(QStringLiteral("线条颜色"), this);
    place(m_lineButton, 216, 75, 50, 15);
    m_caption = new QLabel(QStringLiteral("所选颜色显示的例子"), this);
    place(m_caption, 16, 113, 73, 8);
    // The caption keeps its dialog-unit box but grows to its size hint when the text needs more
    // room, so a wider fallback font does not cut it off.
    m_caption->resize(std::max(m_caption->width(), m_caption->sizeHint().width()),
                      std::max(m_caption->height(), m_caption->sizeHint().height()));
    m_textSample = ReadOnlyField(this);
    place(m_textSample, 16, 125, 250, 12);
    m_lineSample = ReadOnlyField(this);
    place(m_lineSample, 16, 137, 250, 12);
    // The two samples read as one strip: text on its background, then the line beneath it.
    m_textSample->setFrame(false);
    m_lineSample->setFrame(false);
    // The swatches only show colours; the focus starts on the first button.
    m_textSwatch->setFocusPolicy(Qt::NoFocus);
    m_backgroundSwatch->setFocusPolicy(Qt::NoFocus);
    m_lineSwatch->setFocusPolicy(Qt::NoFocus);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    place(m_okButton, 156, 160, 50, 15);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    place(m_cancelButton, 216, 160, 50, 15);
    // OK and Cancel end at 160 + 15 = 175 units down, so the fixed 284 × 185 unit size leaves a
    // margin below them.
    setFixedSize(FromDialogUnits(units, 0, 0, 284, 185).size());

    // Each button picks into its own member of m_colors by reference. Pick writes back only when
    // the picker returns a colour.
    connect(m_textButton, &QPushButton::clicked, this, [this] { Pick(m_colors.text); });
    connect(m_backgroundButton, &QPushButton::clicked, this, [this] { Pick(m_colors.background); });
    connect(m_lineButton, &QPushButton::clicked, this, [this] { Pick(m_colors.line); });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A default-constructed picker is empty and leaves the system dialog in place. The colours as
// changed by the picks come back only when exec returns Accepted.
std::optional<ListColors> CSetListColorDlg::Edit(ListColors colors, QWidget* parent, ColorPicker picker)
{
    CSetListColorDlg dialog(colors, parent);
    if (picker) {
        dialog.SetColorPicker(std::move(picker));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.colors();
}

void CSetListColorDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The samples are filled once, from a 10 ms single-shot timer after the first show.
    // m_refreshPending then stays false, so later shows schedule nothing.
    if (m_refreshPending) {
        m_refreshPending = false;
        QTimer::singleShot(10, this, &CSetListColorDlg::RefreshSample);
    }
}

// Each swatch gets 44 blanks painted in one colour for both text and background, so it shows as a
// solid block. The text sample draws the text colour on the background and the line sample draws
// the line colour on the same background. Runs after the first show and after each accepted pick.
void CSetListColorDlg::RefreshSample()
{
    m_textSample->setFont(SampleFont(20, 13));
    m_textSample->setText(QStringLiteral("   GAMES AND PLAY ARE KELVARO'S FAVOURITE"));
    m_textSample->setCursorPosition(0);
    // The line sample is 65 dashes. The cursor at 0 keeps the start of each sample in view.
    m_lineSample->setText(QString(65, QLatin1Char('-')));
    m_lineSample->setCursorPosition(0);
    const QString blanks(44, QLatin1Char(' '));
    m_textSwatch->setText(blanks);
    m_backgroundSwatch->setText(blanks);
    m_lineSwatch->setText(blanks);
    PaintField(m_textSwatch, ToQColor(m_colors.text), ToQColor(m_colors.text));
    PaintField(m_backgroundSwatch, ToQColor(m_colors.background), ToQColor(m_colors.background));
    PaintField(m_lineSwatch, ToQColor(m_colors.line), ToQColor(m_colors.line));
    PaintField(m_textSample, ToQColor(m_colors.text), ToQColor(m_colors.background));
    PaintField(m_lineSample, ToQColor(m_colors.line), ToQColor(m_colors.background));
}

// When the picker returns nothing (cancelled), the colour and every field stay as they were.
void CSetListColorDlg::Pick(settings::Rgb& color)
{
    if (const std::optional<QColor> picked = m_picker(ToQColor(color), this)) {
        color = ToRgb(*picked);
        RefreshSample();
    }
}

} // namespace lectoria::ui
