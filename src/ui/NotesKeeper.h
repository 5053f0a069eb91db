// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "notes/NotesStore.h"

class QTimer;
class QWidget;

namespace lectoria::ui {

/// Keeps the typed notes safe: saves them shortly after typing stops and whenever the window asks,
/// and when a save fails tells the user which file and why, offering to retry or save elsewhere.
class NotesKeeper : public QObject
{
    Q_OBJECT

public:
    /// What the user chose when a save failed.
    enum class Choice
    {
        Retry,
        SaveElsewhere,
        Later,   ///< keep the notes in memory and try again later
        Discard, ///< only offered when closing: close without the unsaved notes
        Cancel,  ///< only offered when closing: do not close
    };

    /// What the user chose for a note whose line another program changed meanwhile.
    enum class ConflictChoice
    {
        KeepMine,          ///< write the typed note over the other program's line
        KeepTheirs,        ///< drop the typed note; the line stays as the other program left it
        SaveMineElsewhere, ///< write the lesson's notes with the typed one to another file, keep the disk's
        Later,             ///< decide later; the typed note stays in memory
    };

    /// The delay after the last key before the notes are written.
    static constexpr int kSaveDelayMs = 1000;

    explicit NotesKeeper(QWidget* window);

    notes::NotesStore& store() { return m_store; }

    /// A note was typed: save once typing has paused.
    void NoteTyped();
    /// Saves every pending note now; a failure is shown once and the notes stay in memory.
    /// True when nothing is left unsaved.
    bool SaveNow();
    /// Saves before the window closes; on a failure the user decides. True when the window may close.
    bool SaveBeforeClose();
    /// Saves with nobody to ask (a termination signal): what cannot go to its own file, or would
    /// write over another program's line, goes to a copy in the user's data folder; each failure
    /// and copy is named on stderr.
    void SaveForExit();

    /// Asks the user about a failed save; tests replace it. `closing` adds the close choices.
    std::function<Choice(const std::string& message, bool closing)> askOnFailure;
    /// Asks the user about a note another program changed meanwhile; tests replace it. `closing`:
    /// "later" is not offered.
    std::function<ConflictChoice(const notes::NoteConflict& conflict, const std::string& noteFile, bool closing)>
        askOnConflict;
    /// Picks the file for "save elsewhere"; tests replace it. Empty: cancelled.
    std::function<std::string(const std::string& suggestedName)> pickOtherFile;

signals:
    /// A note the window may show changed under it (the user kept the disk's line).
    void notesReplaced();

private:
    bool Save(bool closing);
    /// Settles the conflicts of one lesson with the user; false when they chose to decide later.
    bool SettleConflicts(notes::LessonNotes& lesson, const std::vector<notes::NoteConflict>& conflicts, bool closing);
    ConflictChoice AskConflict(const notes::NoteConflict& conflict, const std::string& noteFile, bool closing);
    Choice Ask(const std::string& message, bool closing);
    bool SaveCopy(notes::LessonNotes& lesson);

    QWidget* m_window;
    notes::NotesStore m_store;
    QTimer* m_timer;
    std::string m_lastShownFailure;
};

} // namespace lectoria::ui
