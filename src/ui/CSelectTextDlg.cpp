// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSelectTextDlg.h"

#include <filesystem>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "grammar/TextRules.h"
#include "library/Library.h"

namespace lectoria::ui {

CSelectTextDlg::CSelectTextDlg(std::string strFullPath, std::string bookList, QWidget* parent)
    : QDialog(parent), m_bookList(std::move(bookList))
{
    // Splits the path into m_libraryRoot, m_book and m_lesson before any widget exists, because
    // FillFromPath at the end of the constructor reads those parts.
    AdoptLessonPath(strFullPath);
    setWindowTitle(QStringLiteral("Lectoria课文选择"));
    m_bookBox = new QComboBox(this);
    m_lessonBox = new QComboBox(this);
    m_lessonBox->setMaxVisibleItems(25);
    m_sentences = new QListWidget(this);
    // Sentences are only shown, never chosen; Confirm hands back the lesson folder, not a
    // selection of sentences.
    m_sentences->setSelectionMode(QAbstractItemView::NoSelection);
    m_sentences->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sentences->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Each id here gets one button in m_buttons, and button() looks buttons up by id, so the
    // layout and connections below need every id they use to appear in this table.
    const std::pair<Button, const char*> buttons[] = {{kConfirmButton, "确定但不选"},
                                                      {kConfirmAndReadAllButton, "确定并全选朗读"},
                                                      {kSetFolderButton, "设置目录"},
                                                      {kExitButton, "退出"},
                                                      {kImportButton, "导入课文"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        // With autoDefault off, no button becomes the default; together with keyPressEvent, Return
        // cannot press one.
        button->setAutoDefault(false);
        m_buttons.emplace_back(id, button);
    }

    auto* bookGroup = new QGroupBox(QStringLiteral("选择课本"), this);
    (new QVBoxLayout(bookGroup))->addWidget(m_bookBox);
    auto* lessonGroup = new QGroupBox(QStringLiteral("选择课文"), this);
    auto* lessonLayout = new QVBoxLayout(lessonGroup);
    lessonLayout->addWidget(m_lessonBox);
    lessonLayout->addStretch(1);
    auto* buttonGroup = new QGroupBox(this);
    auto* buttonGrid = new QGridLayout(buttonGroup);
    buttonGrid->addWidget(button(kConfirmButton), 0, 0);
    buttonGrid->addWidget(button(kConfirmAndReadAllButton), 0, 1);
    buttonGrid->addWidget(button(kSetFolderButton), 1, 0);
    buttonGrid->addWidget(button(kExitButton), 1, 1);
    buttonGrid->addWidget(button(kImportButton), 2, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(bookGroup);
    left->addWidget(lessonGroup, 1);
    left->addWidget(buttonGroup);
    auto* sentenceGroup = new QGroupBox(QStringLiteral("显示符合选项的文本"), this);
    (new QVBoxLayout(sentenceGroup))->addWidget(m_sentences);
    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 0);
    root->addWidget(sentenceGroup, 1);
    resize(900, 520);

    // Both handlers return early while m_filling is set, because the clear and addItem calls in
    // FillFromPath also emit currentIndexChanged.
    connect(m_bookBox, &QComboBox::currentIndexChanged, this, &CSelectTextDlg::OnBookChanged);
    connect(m_lessonBox, &QComboBox::currentIndexChanged, this, &CSelectTextDlg::OnLessonChanged);
    connect(button(kConfirmButton), &QPushButton::clicked, this, [this] { Confirm(false); });
    connect(button(kConfirmAndReadAllButton), &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(button(kSetFolderButton), &QPushButton::clicked, this, &CSelectTextDlg::SetFolder);
    connect(button(kExitButton), &QPushButton::clicked, this, &QDialog::reject);
    // tellUser and pickFolder are public members set here, so whatever replaces them after
    // construction decides how problems are shown and how folders are picked.
    tellUser = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Lectoria"), text); };
    // Import closes with reject, as Exit does, so the caller can tell the two apart only by
    // importRequested().
    connect(button(kImportButton), &QPushButton::clicked, this, [this] {
        m_importRequested = true;
        reject();
    });
    pickFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("选择一个文件夹"), QString(),
                                                 QFileDialog::ShowDirsOnly);
    };
    FillFromPath();
}

// Scans the pairs in order and returns nullptr for an id that has no button.
QPushButton* CSelectTextDlg::button(Button id) const
{
    for (const auto& [buttonId, button] : m_buttons) {
        if (buttonId == id) {
            return button;
        }
    }
    return nullptr;
}

// SetLesson rebuilds m_strFullPath from the parts, and the next line then overwrites it, so the
// path is kept exactly as given.
void CSelectTextDlg::AdoptLessonPath(const std::string& lessonPath)
{
    m_libraryRoot = library::LibraryRootOf(lessonPath);
    SetLesson(library::BookNameOf(lessonPath), library::LessonNameOf(lessonPath));
    m_strFullPath = lessonPath;
}

void CSelectTextDlg::SetLesson(const std::string& book, const std::string& lesson)
{
    m_book = book;
    m_lesson = lesson;
    // With an empty lesson the string ends in the separator after the book, so it names the book
    // folder.
    m_strFullPath = m_libraryRoot + book + library::kPathSeparator + lesson;
}

void CSelectTextDlg::FillFromPath()
{
    // m_filling is cleared only after all three lists are rebuilt.
    m_filling = true;
    m_bookBox->clear();
    for (const std::string& name : grammar::SplitList(m_bookList, '/')) {
        m_bookBox->addItem(QString::fromStdString(name));
    }
    // findText gives -1 when the book is not listed, which leaves the box with no current item
    // rather than picking another book.
    m_bookBox->setCurrentIndex(
        m_bookBox->findText(QString::fromStdString(m_book), Qt::MatchExactly | Qt::MatchCaseSensitive));

    m_lessonBox->clear();
    // Lessons are read from the book folder each time, so the box follows what is on disk.
    for (const std::string& name : library::LessonFolders(m_libraryRoot + m_book)) {
        m_lessonBox->addItem(QString::fromStdString(name));
    }
    m_lessonBox->setCurrentIndex(
        m_lessonBox->findText(QString::fromStdString(m_lesson), Qt::MatchExactly | Qt::MatchCaseSensitive));

    m_sentences->clear();
    // Without a lesson the path names the book folder, whose own files are no sentences.
    if (!m_lesson.empty()) {
        for (const std::string& title : library::FillLessonList(m_strFullPath)) {
            m_sentences->addItem(QString::fromStdString(title));
        }
    }
    m_filling = false;
}

void CSelectTextDlg::OnBookChanged(int index)
{
    // Skips changes made by FillFromPath itself, and the -1 index that clearing the box emits.
    if (m_filling || index < 0) {
        return;
    }
    const std::string book = m_bookBox->itemText(index).toStdString();
    const std::string bookPath = m_libraryRoot + book;
    std::error_code error;
    // This overload does not throw; a missing or unreadable folder counts as not a directory. The
    // warning only informs: the code goes on with whatever LessonFolders returns.
    if (!std::filesystem::is_directory(std::filesystem::path(bookPath), error)) {
        tellUser(QStringLiteral("课文库中没有这本课本:%1\n找不到文件夹 %2")
                     .arg(QString::fromStdString(book), QString::fromStdString(bookPath)));
    }
    const std::vector<std::string> lessons = library::LessonFolders(bookPath);
    // Chooses the new book's first lesson, or no lesson when it has none, then refills all three
    // lists.
    SetLesson(book, lessons.empty() ? std::string() : lessons.front());
    FillFromPath();
}

void CSelectTextDlg::OnLessonChanged(int index)
{
    if (m_filling || index < 0) {
        return;
    }
    SetLesson(m_book, m_lessonBox->itemText(index).toStdString());
    FillFromPath();
}

void CSelectTextDlg::SetFolder()
{
    // Without a picker, or when nothing is picked, the folder stays empty and the lists are only
    // refilled from the current path.
    QString folder = pickFolder ? pickFolder() : QString();
    if (!folder.isEmpty()) {
        // Strips trailing separators but never the last character; for example "C:/lib/B1/L1//"
        // becomes "C:/lib/B1/L1", and "/" stays as it is.
        while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) {
            folder.chop(1);
        }
        // A picked folder is a lesson folder: it sets the library root anew.
        AdoptLessonPath(QDir::toNativeSeparators(folder).toStdString());
    }
    FillFromPath();
}

void CSelectTextDlg::Confirm(bool selectAndRead)
{
    // When no sentence is listed, the button does nothing and the dialog stays open.
    if (m_sentences->count() == 0) {
        return;
    }
    m_selectAndRead = selectAndRead;
    accept();
}

void CSelectTextDlg::keyPressEvent(QKeyEvent* event)
{
    // Neither key may close the dialog or press a button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Escape would reject the dialog and Return or Enter would press a button; accepting the
        // event here stops both, while other keys reach QDialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lectoria::ui
