// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include "dictionary/Dictionary.h"

class QLabel;
class QPushButton;

namespace lectoria::ui {

/// The small window beside a clicked word: the headword, its IPA, Chinese meanings, exam lists and
/// frequency band, a button that says the word and one that keeps it in the word book. It closes
/// on a click elsewhere or Escape, as a menu does.
class WordPopup : public QFrame
{
    Q_OBJECT

public:
    explicit WordPopup(QWidget* parent);

    /// Shows what a look-up found (or why it found nothing) beside `wordRect`, a rectangle in
    /// global coordinates. `unavailable` is the reason the dictionary cannot be used, if it cannot.
    void ShowResult(const dictionary::LookUpResult& result, const QString& unavailable, const QRect& wordRect);
    /// A line under the entry, such as what adding to the word book did.
    void ShowStatus(const QString& text);

    QPushButton* speakButton() const { return m_speak; }
    QPushButton* addButton() const { return m_add; }
    /// Everything the popup shows, as plain text (tests and screen readers).
    QString text() const;

signals:
    void speakRequested();
    void addRequested();

private:
    QLabel* m_body = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_speak = nullptr;
    QPushButton* m_add = nullptr;
};

/// The popup's text of a look-up, as rich text.
QString DescribeLookUp(const dictionary::LookUpResult& result, const QString& unavailable);

} // namespace lectoria::ui
