// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writing a lesson's note. With a lesson alone: saves one note over and over,
// alternating two texts, until it is killed (the other half of the kill test, which checks the
// note file after every kill). With a sentence and a text: saves that note once, as a second
// window on the same library would.
#include <string>

#include "notes/LessonNotes.h"

int main(int argc, char* argv[])
{
    if (argc == 4) {
        lectoria::notes::LessonNotes notes(argv[1]);
        return notes.SetNoteText(std::stoi(argv[2]), argv[3]).ok && notes.Save().ok ? 0 : 1;
    }
    if (argc != 2) {
        return 2;
    }
    const std::string lesson = argv[1];
    for (long round = 0;; ++round) {
        lectoria::notes::LessonNotes notes(lesson);
        const std::string text = round % 2 == 0 ? std::string(3000, 'A') : std::string(5000, 'B');
        if (!notes.SetNoteText(7, text).ok || !notes.Save().ok) {
            return 1;
        }
    }
}
