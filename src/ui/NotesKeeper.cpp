// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesKeeper.h"

#include <algorithm>
#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include "library/FileNames.h"

namespace lectoria::ui {

NotesKeeper::NotesKeeper(QWidget* window) : QObject(window), m_window(window), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kSaveDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { SaveNow(); });
}

void NotesKeeper::NoteTyped()
{
    m_timer->start();
}

bool NotesKeeper::SaveNow()
{
    m_timer->stop();
    return Save(false);
}

bool NotesKeeper::SaveBeforeClose()
{
    m_timer->stop();
    return Save(true);
}

// Each pass calls SaveAll and handles only the first failure left, then loops to save again. With
// no failures left it returns true when nothing went to another file. If some lessons went to a
// copy it returns true only when closing, because the window may close once the user holds their
// notes. While the window stays open it returns false, since those lessons' own files are still
// behind.
bool NotesKeeper::Save(bool closing)
{
    // Lessons whose notes went to another file this time: their own file is still behind, but the
    // user has them and is not asked again.
    std::vector<const notes::LessonNotes*> copied;
    for (;;) {
        auto failures = m_store.SaveAll();
        // A lesson copied elsewhere during this call still fails against its own file on every
        // pass. Dropping it here keeps the loop from asking about it again.
        std::erase_if(failures, [&copied](const auto& failure) {
            return std::find(copied.begin(), copied.end(), failure.first) != copied.end();
        });
        if (failures.empty()) {
            if (copied.empty()) {
                m_lastShownFailure.clear();
                return true;
            }
            return closing;
        }
        const auto& [lesson, status] = failures.front();
        // For a conflict, when the window is not closing and this is the message last shown, the
        // loop returns quietly instead of asking again. When closing, the user is always asked.
        if (status.conflict()) {
            // A line another program changed is the user's call, never the program's.
            if (!closing && status.message == m_lastShownFailure) {
                return false;
            }
            m_lastShownFailure = status.message;
            // False means the user chose to decide later. Clearing the message after a settled
            // conflict lets the next pass show a new failure, and the next SaveAll writes what the
            // user chose.
            if (!SettleConflicts(*lesson, status.conflicts, closing)) {
                return false;
            }
            m_lastShownFailure.clear();
            continue;
        }
        // While typing goes on, the same failure would come back every second: say it once.
        if (!closing && status.message == m_lastShownFailure) {
            return false;
        }
        m_lastShownFailure = status.message;
        switch (Ask(status.message, closing)) {
        // Clearing the message makes a retry that fails again with the same message ask the user
        // again rather than return quietly.
        case Choice::Retry:
            m_lastShownFailure.clear();
            continue;
        case Choice::SaveElsewhere:
            // After a successful copy the lesson joins `copied` and its failure is filtered out
            // next pass. After a cancelled or failed copy the cleared message makes the same
            // failure come back as a question.
            if (SaveCopy(*lesson)) {
                copied.push_back(lesson);
            } else {
                m_lastShownFailure.clear();
            }
            continue;
        // Discard is only offered when closing. Returning true lets the window close with those
        // notes unwritten.
        case Choice::Discard:
            return true;
        case Choice::Later:
        case Choice::Cancel:
            return false;
        }
    }
}

// Each conflict is asked about until it is settled. KeepMine can report false, and then the same
// conflict is asked again. `replaced` records that a typed note gave way to the disk's line, so
// notesReplaced is emitted once: at the end, or before returning on Later so the window already
// shows the lines that were settled.
bool NotesKeeper::SettleConflicts(notes::LessonNotes& lesson, const std::vector<notes::NoteConflict>& conflicts,
                                  bool closing)
{
    bool replaced = false;
    for (const notes::NoteConflict& conflict : conflicts) {
        bool settled = false;
        while (!settled) {
            switch (AskConflict(conflict, lesson.noteFile(), closing)) {
            case ConflictChoice::KeepMine:
                settled = lesson.KeepMine(conflict.sentence);
                break;
            case ConflictChoice::KeepTheirs:
                lesson.KeepTheirs(conflict.sentence);
                replaced = settled = true;
                break;
            case ConflictChoice::SaveMineElsewhere:
                // The typed note is dropped only after its copy is written. A cancelled or failed
                // copy leaves `settled` false and asks again.
                if (SaveCopy(lesson)) {
                    lesson.KeepTheirs(conflict.sentence);
                    replaced = settled = true;
                }
                break;
            case ConflictChoice::Later:
                if (replaced) {
                    emit notesReplaced();
                }
                return false;
            }
        }
    }
    if (replaced) {
        emit notesReplaced();
    }
    return true;
}

// The test hook answers first when set. Without it, when closing there is no Later button, and any
// answer other than mine or theirs becomes SaveMineElsewhere. While open, dismissing the box
// without a button counts as Later.
NotesKeeper::ConflictChoice NotesKeeper::AskConflict(const notes::NoteConflict& conflict, const std::string& noteFile,
                                                     bool closing)
{
    if (askOnConflict) {
        return askOnConflict(conflict, noteFile, closing);
    }
    QString text = QString::fromStdString(conflict.why) + QStringLiteral("\n\n笔记文件：") +
                   QString::fromStdString(library::DisplayPath(noteFile)) + QStringLiteral("\n\n您输入的：\n") +
                   QString::fromStdString(conflict.mine);
    if (conflict.found) {
        text += QStringLiteral("\n\n磁盘上现在的：\n") + QString::fromStdString(conflict.theirs);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lectoria - 笔记被其他程序改动"), text, QMessageBox::NoButton,
                    m_window);
    QPushButton* mine = nullptr;
    // "Keep mine" is offered only when conflict.found is set; the disk's current text is shown
    // under the same condition.
    if (conflict.found) {
        mine = box.addButton(QStringLiteral("保留我的（覆盖磁盘上的）"), QMessageBox::AcceptRole);
    }
    QPushButton* theirs = box.addButton(QStringLiteral("保留磁盘上的（放弃我的）"), QMessageBox::DestructiveRole);
    QPushButton* elsewhere = box.addButton(QStringLiteral("另存我的…"), QMessageBox::ActionRole);
    QPushButton* later = closing ? nullptr : box.addButton(QStringLiteral("稍后再决定"), QMessageBox::RejectRole);
    // Enter picks the choice that neither overwrites the disk's line nor drops the typed note.
    box.setDefaultButton(elsewhere);
    box.exec();
    if (mine != nullptr && box.clickedButton() == mine) {
        return ConflictChoice::KeepMine;
    }
    if (box.clickedButton() == theirs) {
        return ConflictChoice::KeepTheirs;
    }
    if (later == nullptr || box.clickedButton() == elsewhere) {
        return ConflictChoice::SaveMineElsewhere;
    }
    return ConflictChoice::Later;
}

// Runs a single SaveAll with no retries and no dialogs. Each failing lesson's notes are copied to
// AppData/unsaved-notes as base name, a dash, a yyyyMMdd-HHmmss stamp and ".txt"; for example
// notes named "lesson3" get "lesson3-<stamp>.txt".
void NotesKeeper::SaveForExit()
{
    m_timer->stop();
    for (const auto& [lesson, status] : m_store.SaveAll()) {
        std::fprintf(stderr, "Lectoria：%s\n", status.message.c_str());
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/unsaved-notes");
        const std::string name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(
                                                 library::DisplayPath(lesson->noteFile()))))
                                     .completeBaseName()
                                     .toStdString();
        const std::string copy =
            QDir(folder).filePath(QString::fromStdString(name) + QStringLiteral("-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                  QStringLiteral(".txt"))
                .toStdString();
        // If the folder cannot be made, a failed status is built here so the stderr report below
        // covers both outcomes.
        const notes::NoteStatus copied =
            QDir().mkpath(folder) ? lesson->SaveCopyTo(copy) : notes::NoteStatus{false, "无法建立文件夹", {}};
        if (copied.ok) {
            std::fprintf(stderr, "Lectoria：未写入的笔记已另存到“%s”。\n", copy.c_str());
        } else {
            std::fprintf(stderr, "Lectoria：未写入的笔记也无法另存：%s\n", copied.message.c_str());
        }
    }
}

// When closing, Discard and a cancel button are offered; otherwise Later. A box closed without a
// listed choice gives Cancel when closing and Later otherwise. The cancel button needs no pointer
// because it falls to that same last case.
NotesKeeper::Choice NotesKeeper::Ask(const std::string& message, bool closing)
{
    if (askOnFailure) {
        return askOnFailure(message, closing);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lectoria - 笔记未保存"),
                    QString::fromStdString(message) + QStringLiteral("\n\n笔记仍保留在程序中，尚未写入磁盘。"),
                    QMessageBox::NoButton, m_window);
    QPushButton* retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
    QPushButton* elsewhere = box.addButton(QStringLiteral("另存为…"), QMessageBox::ActionRole);
    QPushButton* discard = nullptr;
    QPushButton* later = nullptr;
    if (closing) {
        discard = box.addButton(QStringLiteral("放弃这些笔记并退出"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("取消退出"), QMessageBox::RejectRole);
    } else {
        later = box.addButton(QStringLiteral("稍后再试"), QMessageBox::RejectRole);
    }
    box.setDefaultButton(retry);
    box.exec();
    if (box.clickedButton() == retry) {
        return Choice::Retry;
    }
    if (box.clickedButton() == elsewhere) {
        return Choice::SaveElsewhere;
    }
    if (discard != nullptr && box.clickedButton() == discard) {
        return Choice::Discard;
    }
    return later != nullptr ? Choice::Later : Choice::Cancel;
}

// Only the file name is suggested; the dialog places it in the home folder. An empty result means
// cancelled, and false is returned without a message.
bool NotesKeeper::SaveCopy(notes::LessonNotes& lesson)
{
    const std::string suggested =
        QFileInfo(QString::fromStdString(library::DisplayPath(lesson.noteFile()))).fileName().toStdString();
    std::string file;
    if (pickOtherFile) {
        file = pickOtherFile(suggested);
    } else {
        file = QFileDialog::getSaveFileName(m_window, QStringLiteral("笔记另存为"),
                                            QDir::home().filePath(QString::fromStdString(suggested)),
                                            QStringLiteral("文本文件 (*.txt)"))
                   .toStdString();
    }
    if (file.empty()) {
        return false;
    }
    const notes::NoteStatus status = lesson.SaveCopyTo(file);
    if (!status.ok) {
        // The failed copy clears the stored message so the caller's next failure is shown. The
        // warning box appears only when askOnFailure is not replaced.
        m_lastShownFailure.clear();
        if (!askOnFailure) {
            QMessageBox::warning(m_window, QStringLiteral("Lectoria"), QString::fromStdString(status.message));
        }
        return false;
    }
    return true;
}

} // namespace lectoria::ui
