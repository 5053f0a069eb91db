// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's forwarding to its parts, the pane menus and its window state.
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>

#include "ButtonStyle.h"
#include "CParlivoDlg.h"
#include "HelpDialog.h"
#include "LessonOpener.h"
#include "NotesKeeper.h"
#include "SpeakingPractice.h"
#include "WindowColours.h"
#include "PaneArranger.h"
#include "CProgressCtrlStart.h"
#include "CSetEditColorDlg.h"
#include "CVolumeControl.h"
#include "HalftoneBand.h"
#include "TitleBar.h"
#include "WindowCommands.h"
#include "import/StagedLesson.h"
#include "library/FileNames.h"
#include "library/Library.h"
#include "library/UserLibrary.h"

namespace lectoria::ui {

void CParlivoDlg::OpenLibrary(const MainWindowOptions& options)
{
    std::string root = options.libraryRoot.empty() ? library::UserLibraryDirectory() : options.libraryRoot;
    if (root.back() != library::kPathSeparator) {
        root += library::kPathSeparator;
    }
    const bool firstStart = m_session.lessonPath().empty();
    if (firstStart || (options.libraryChosen && library::LibraryRootOf(m_session.lessonPath()) != root)) {
        m_session.SetLessonPath(root + library::NativeRelativePath(library::kDefaultLesson));
    }
    // Only a library the program makes itself gets the demo lessons: the user's own library on a
    // first start, or a folder `--library` names that does not exist yet. A library that is
    // already there is the user's and stays as it is, and so does one a saved profile names.
    std::error_code error;
    const bool inUse = library::LibraryRootOf(m_session.lessonPath()) == root;
    const bool newFolder = !std::filesystem::exists(library::FileSystemPath(root), error);
    const bool ownLibrary = options.libraryRoot.empty() && firstStart;
    if (options.demoLibrary.empty() || !inUse || !(newFolder || ownLibrary)) {
        return;
    }
    const library::CopyReport report = library::CopyMissingFiles(options.demoLibrary, root);
    if (report.ok()) {
        return;
    }
    QString text =
        QStringLiteral("示范课文没有全部复制到课文库 %1：").arg(QFile::decodeName(QByteArray::fromStdString(root)));
    constexpr std::size_t kShown = 8;
    for (std::size_t i = 0; i < report.failures.size() && i < kShown; ++i) {
        text += QStringLiteral("\n") + QString::fromStdString(report.failures[i]);
    }
    if (report.failures.size() > kShown) {
        text += QStringLiteral("\n……共 %1 处失败").arg(report.failures.size());
    }
    QTimer::singleShot(0, this, [this, text] { QMessageBox::warning(this, QStringLiteral("Lectoria"), text); });
}

bool CParlivoDlg::OpenAnotherLibrary(std::string root, const std::string& demoLibrary)
{
    const QString shown = QFile::decodeName(QByteArray::fromStdString(root));
    std::error_code error;
    const std::filesystem::path folder(library::FileSystemPath(root));
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        QMessageBox::warning(this, QStringLiteral("Lectoria"), QStringLiteral("无法打开课文库 %1：它不是文件夹。").arg(shown));
        return false;
    }
    if (restoring()) {
        QMessageBox::information(this, QStringLiteral("Lectoria"),
                                 QStringLiteral("正在恢复上次的课文，请稍后再打开课文库 %1。").arg(shown));
        return false;
    }
    if (root.empty() || root.back() != library::kPathSeparator) {
        root += library::kPathSeparator;
    }
    if (library::LibraryRootOf(m_session.lessonPath()) == root) {
        return true;
    }
    // The notes typed so far belong to the lesson open now.
    SaveNotes();
    MainWindowOptions options;
    options.libraryRoot = root;
    options.libraryChosen = true;
    options.demoLibrary = demoLibrary;
    OpenLibrary(options);
    SweepStagingFolders();
    m_opener->OpenLessonFolder(m_session.lessonPath());
    return true;
}

void CParlivoDlg::SweepStagingFolders()
{
    // An import killed with the window (or from the command line) left its half-built lesson
    // in a hidden folder; the folders of ended processes go, on a pool thread, as the window
    // would wait for a large library's book folders otherwise.
    const std::string root = library::LibraryRootOf(m_session.lessonPath());
    if (!root.empty()) {
        QThreadPool::globalInstance()->start([root] { import::RemoveStaleStagedLessonsInLibrary(root); });
    }
}

void CParlivoDlg::LayoutPanes()
{
    m_arranger->Layout();
}

void CParlivoDlg::TogglePane(int key)
{
    m_arranger->TogglePane(key);
}

void CParlivoDlg::RestoreLastState()
{
    m_startTimer->stop();
    m_opener->RestoreLastState();
    QTimer::singleShot(0, m_practice, &SpeakingPractice::FindInputDevice);
}

bool CParlivoDlg::restoring() const
{
    return m_opener->restoring();
}

bool CParlivoDlg::SaveNotes()
{
    return m_notes->SaveNow();
}

void CParlivoDlg::UpdatePlaylist()
{
    if (m_reading != nullptr) {
        m_reading->UpdatePlaylist();
    }
}

void CParlivoDlg::OpenText()
{
    m_opener->OpenText();
}

void CParlivoDlg::OpenTopic()
{
    m_opener->OpenTopic();
}

void CParlivoDlg::ImportLesson()
{
    m_opener->ImportLesson();
}

void CParlivoDlg::ReloadLesson()
{
    m_opener->ReloadLesson();
}

void CParlivoDlg::AnalyseCurrentSentence()
{
    const int index = m_reading->loop().currentListIndex();
    const std::string title = index < 0 ? std::string() : m_reading->ItemText(index);
    const QString sentence = QString::fromStdString(library::SentenceText(title)).trimmed();
    if (sentence.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Lectoria语法分析"),
                                 QStringLiteral("没有当前句子,请先在列表中选择句子."));
        return;
    }
    m_opener->AnalyseSentence(sentence);
}

void CParlivoDlg::ShowLargePaneMenu(const QPoint& globalPos)
{
    QMenu* menu = m_commands->CreateMenu(CommandPlace::CurrentMenu, m_currentPane);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CParlivoDlg::ShowWholePaneMenu(const QPoint& globalPos)
{
    QMenu* menu = m_commands->CreateMenu(CommandPlace::WholeMenu, m_wholePane);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CParlivoDlg::ShowHelp()
{
    ::lectoria::ui::ShowHelp(this);
}

void CParlivoDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // After maximise and restore the new size settles a moment later; lay out once more then.
        QTimer::singleShot(100, this, &CParlivoDlg::LayoutPanes);
    }
    if (event->type() == QEvent::ActivationChange) {
        m_titleBar->update();
    }
    QWidget::changeEvent(event);
}

} // namespace lectoria::ui
