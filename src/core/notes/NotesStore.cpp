// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/NotesStore.h"

namespace lectoria::notes {

LessonNotes& NotesStore::Lesson(const std::string& lessonPath)
{
    // operator[] inserts an empty pointer for an unseen path, so only the first call builds the
    // LessonNotes and reads its file; later calls return the same object with its edits.
    std::unique_ptr<LessonNotes>& notes = m_lessons[lessonPath];
    if (!notes) {
        notes = std::make_unique<LessonNotes>(lessonPath);
    }
    return *notes;
}

bool NotesStore::dirty() const
{
    for (const auto& entry : m_lessons) {
        if (entry.second->dirty()) {
            return true;
        }
    }
    return false;
}

std::vector<std::pair<LessonNotes*, NoteStatus>> NotesStore::SaveAll()
{
    std::vector<std::pair<LessonNotes*, NoteStatus>> failures;
    // Each lesson's Save is called. The returned pointers stay valid while the store keeps that
    // lesson.
    for (auto& entry : m_lessons) {
        NoteStatus status = entry.second->Save();
        if (!status.ok) {
            failures.emplace_back(entry.second.get(), std::move(status));
        }
    }
    return failures;
}

void NotesStore::DropSaved()
{
    // Lessons that are still dirty, such as one whose save failed, are kept so their typed notes
    // survive.
    std::erase_if(m_lessons, [](const auto& entry) { return !entry.second->dirty(); });
}

} // namespace lectoria::notes
