// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QDialog>

#include "CSetEditColorDlg.h"
#include "settings/Settings.h"

// Forward declarations are enough here, because the class holds only pointers to these widgets.
class QLabel;
class QLineEdit;
class QPushButton;

namespace lectoria::ui {

/// The sentence list's three colours.
struct ListColors
{
    // Each colour is kept as a settings::Rgb. The dialog converts to QColor only for painting and
    // picking.
    settings::Rgb text;
    settings::Rgb background;
    settings::Rgb line;

    // The defaulted comparison is equal only when all three colours match, member by member.
    bool operator==(const ListColors&) const = default;
};

/// The list colour dialog: picks the sentence list's text, background and line colours, with a
/// text sample and a line sample.
class CSetListColorDlg : public QDialog
{
    Q_OBJECT

public:
    // `colors` becomes the working copy that the three colour buttons edit.
    explicit CSetListColorDlg(ListColors colors, QWidget* parent = nullptr);

    /// Runs the dialog modally; the picked colours on OK, nothing on Cancel.
    static std::optional<ListColors> Edit(ListColors colors, QWidget* parent = nullptr,
                                          ColorPicker picker = ColorPicker());

    // Replaces the picker used by all three colour buttons, starting with the next click.
    void SetColorPicker(ColorPicker picker) { m_picker = std::move(picker); }
    // The colours including every pick so far, whether or not the dialog was accepted.
    ListColors colors() const { return m_colors; }

    // The child widgets the constructor creates; the dialog owns them as their Qt parent.
    QLineEdit* textSwatch() const { return m_textSwatch; }
    QLineEdit* backgroundSwatch() const { return m_backgroundSwatch; }
    QLineEdit* lineSwatch() const { return m_lineSwatch; }
    QLineEdit* textSample() const { return m_textSample; }
    QLineEdit* lineSample() const { return m_lineSample; }
    QPushButton* textButton() const { return m_textButton; }
    QPushButton* backgroundButton() const { return m_backgroundButton; }
    QPushButton* lineButton() const { return m_lineButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    // Schedules the one-time sample refresh on the first show.
    void showEvent(QShowEvent* event) override;

private:
    void RefreshSample();
    void Pick(settings::Rgb& color);

    // The working copy the buttons edit; Edit returns it on OK.
    ListColors m_colors;
    ColorPicker m_picker;
    // True until the first show has scheduled RefreshSample.
    bool m_refreshPending = true;
    // Set in the constructor and owned by the dialog through Qt parenting.
    QLineEdit* m_textSwatch = nullptr;
    QPushButton* m_textButton = nullptr;
    QLineEdit* m_backgroundSwatch = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    QLineEdit* m_lineSwatch = nullptr;
    QPushButton* m_lineButton = nullptr;
    QLabel* m_caption = nullptr;
    QLineEdit* m_textSample = nullptr;
    QLineEdit* m_lineSample = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace lectoria::ui
