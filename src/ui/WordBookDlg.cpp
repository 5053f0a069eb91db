// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordBookDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lectoria::ui {

namespace {

// Column 0 holds the headword. RemoveSelected reads the words to delete from this column, so it
// must stay the column whose text is the book's key.
constexpr int kWordColumn = 0;

QTableWidgetItem* Cell(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    // The flags leave out ItemIsEditable, so a cell cannot be edited even if the edit triggers
    // change. The tool tip repeats the text, so a long meaning or sentence that its column cuts
    // off can still be read.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(item->text());
    return item;
}

} // namespace

WordBookDlg::WordBookDlg(dictionary::WordBook& book, QWidget* parent) : QDialog(parent), m_book(book)
{
    setWindowTitle(QStringLiteral("生词本"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("单词"), QStringLiteral("音标"), QStringLiteral("释义"),
                                        QStringLiteral("例句"), QStringLiteral("加入时间")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    // Only the meaning and sentence columns stretch. Fill sizes the word, phonetic and date
    // columns to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    m_remove = new QPushButton(QStringLiteral("删除"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出到 Anki…"), this);
    exportButton->setToolTip(QStringLiteral("存为制表符分隔的 UTF-8 文本：单词、音标、释义、例句，Anki 可以直接导入"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_remove);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_remove, &QPushButton::clicked, this, &WordBookDlg::RemoveSelected);
    connect(exportButton, &QPushButton::clicked, this, &WordBookDlg::Export);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // What another window or program kept meanwhile shows too.
    if (!m_book.Load()) {
        // This text stays after Fill, because Fill writes the word count only into an empty status
        // line.
        m_status->setText(QString::fromStdString(m_book.problem()));
    }
    Fill();
}

void WordBookDlg::Fill()
{
    // Sorting is switched off while rows are added. A sorted table could move a new row as soon as
    // its first cell is set, and the later setItem calls would then land on another row. Turning
    // sorting back on re-sorts by the header's chosen column.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(0);
    for (const dictionary::KeptWord& word : m_book.words()) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, kWordColumn, Cell(word.word));
        // A phonetic is wrapped in slashes, so "ab" shows as "/ab/". An empty phonetic stays an
        // empty cell rather than "//".
        m_table->setItem(row, 1, Cell(word.phonetic.empty() ? std::string() : "/" + word.phonetic + "/"));
        m_table->setItem(row, 2, Cell(word.meaning));
        m_table->setItem(row, 3, Cell(word.sentence));
        m_table->setItem(row, 4, Cell(word.added));
    }
    m_table->setSortingEnabled(true);
    m_table->resizeColumnToContents(kWordColumn);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(4);
    m_remove->setEnabled(m_table->rowCount() > 0);
    // Any message set by Load, RemoveSelected or ExportTo before Fill is kept; the count is shown
    // only when there is none.
    if (m_status->text().isEmpty()) {
        m_status->setText(QStringLiteral("共 %1 个单词").arg(m_table->rowCount()));
    }
}

void WordBookDlg::RemoveSelected()
{
    QStringList words;
    // selectedRows gives one index per fully selected row, taken from the word column. The words
    // are copied out first because Fill rebuilds the table afterwards.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows(kWordColumn)) {
        words << index.data().toString();
    }
    bool saved = true;
    for (const QString& word : words) {
        // Remove is written first so that it runs for every word even after one save has failed;
        // with saved first, the && would skip the remaining removals.
        saved = m_book.Remove(word.toStdString()) && saved;
    }
    m_status->setText(saved ? QStringLiteral("已删除 %1 个单词").arg(words.size())
                            : QString::fromStdString(m_book.problem()) + QStringLiteral("\n删除会在下次保存时写入。"));
    Fill();
}

bool WordBookDlg::ExportTo(const QString& path)
{
    std::string problem;
    // This exports every word of the book, not just the selected rows, and not in the table's
    // current sort order.
    if (!dictionary::ExportForAnki(m_book.words(), path.toStdString(), problem)) {
        m_status->setText(QStringLiteral("导出失败：") + QString::fromStdString(problem));
        return false;
    }
    m_status->setText(
        QStringLiteral("已导出 %1 个单词到 %2").arg(m_book.words().size()).arg(QDir::toNativeSeparators(path)));
    return true;
}

void WordBookDlg::Export()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出生词本"),
                                                      QDir::home().filePath(QStringLiteral("生词本.txt")),
                                                      QStringLiteral("文本文件 (*.txt *.tsv)"));
    // An empty path means the file dialog was cancelled, so nothing is written and the status line
    // is left as it was.
    if (!path.isEmpty()) {
        ExportTo(path);
    }
}

QString WordBookDlg::status() const
{
    return m_status->text();
}

} // namespace lectoria::ui
