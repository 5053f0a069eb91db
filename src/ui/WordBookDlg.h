// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "dictionary/WordBook.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace lectoria::ui {

/// "生词本": the kept words with their IPA, meaning, sentence and date, sortable by any column;
/// the chosen words can be removed, and the whole book exported for Anki.
class WordBookDlg : public QDialog
{
    Q_OBJECT

public:
    WordBookDlg(dictionary::WordBook& book, QWidget* parent);

    QTableWidget* table() const { return m_table; }
    /// Removes the selected words from the book; a failure to save is shown under the table.
    void RemoveSelected();
    /// Writes the book for Anki to `path`; false, with the reason shown, when it could not.
    bool ExportTo(const QString& path);
    /// The line under the table: what the last action did.
    QString status() const;
    /// Shows the book's words again, after a word was added elsewhere.
    void Refresh() { Fill(); }

private:
    void Fill();
    void Export();

    dictionary::WordBook& m_book;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace lectoria::ui
