// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/LessonNotes.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Gb18030.h"
#include "OtherUser.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"
#include "library/FileNames.h"
#include "library/Library.h"
#include "library/RegularFiles.h"
#include "notes/NotesStore.h"

using namespace lectoria::notes;
using lectoria::test::Gb18030;
using lectoria::test::ReadBytes;
using lectoria::test::RunAsUnprivilegedUser;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// gtest builds a fresh fixture for each test: a book folder holding the lesson "Lesson 012
// Colours", where only sentences 4, 5 and 9 have audio files.
class LessonNotesTest : public testing::Test
{
protected:
    LessonNotesTest()
    {
        m_lesson = m_folder.path() / "Oxford Junior English" / "Lesson 012 Colours";
        for (const char* title : {"04 Red.sau", "05 Blue.sau", "09 You're welcome.sau"}) {
            m_folder.Write(fs::path("Oxford Junior English") / "Lesson 012 Colours" / title);
        }
    }
    std::string Lesson() const { return m_lesson.string(); }
    // The note file sits inside the lesson folder under the book's name and the lesson number, and
    // every test reads and writes this exact path.
    fs::path NoteFile() const { return m_lesson / "Oxford Junior English Lesson012.txt"; }
    void WriteNotes(const std::string& bytes) const
    {
        // TempFolder::Write takes a path relative to the temporary root, hence the conversion.
        m_folder.Write(NoteFile().lexically_relative(m_folder.path()), bytes);
    }

    TempFolder m_folder;
    fs::path m_lesson;
};

TEST(NoteSlots, ANoteLineIsTheSentenceNumberWithinTheLimit)
{
    struct Case
    {
        const char* title;
        NoteSlot::Kind kind;
        int line;
    };
    const Case cases[] = {
        {"09 You're welcome.", NoteSlot::Kind::Line, 9},
        {"1 One.", NoteSlot::Kind::Line, 1},
        {"9999 Last kept.", NoteSlot::Kind::Line, 9999},
        {"10000 Past the limit.", NoteSlot::Kind::TooHigh, 0},
        {"2147483647 x", NoteSlot::Kind::TooHigh, 0},
        {"99999999999999999999999 y", NoteSlot::Kind::TooHigh, 0},
        {"Excuse me!", NoteSlot::Kind::NoNumber, 0},
        {"00 Zero.", NoteSlot::Kind::NoNumber, 0},
        {"", NoteSlot::Kind::NoNumber, 0},
    };
    for (const Case& c : cases) {
        const NoteSlot slot = SlotOfTitle(c.title);
        EXPECT_EQ(slot.kind, c.kind) << c.title;
        EXPECT_EQ(slot.line, c.line) << c.title;
        // NotKeptText must be empty exactly for kept slots, so every slot without a line has a
        // message to show.
        EXPECT_EQ(NotKeptText(slot).empty(), slot.kept()) << "a slot without a line says why: " << c.title;
    }
}

// Each row: the note file before, what is typed for which sentence, and the exact bytes after.
TEST_F(LessonNotesTest, OnlyEditedLinesChangeAndEveryOtherByteStays)
{
    // Each row starts from the given bytes, types into one sentence, saves, compares the file byte
    // for byte, then reloads to read the note back.
    struct Case
    {
        const char* name;
        std::string before; ///< empty: no note file
        int sentence;
        const char* typed;
        std::string after;
    };
    // The note for sentence 9 goes to the line numbered (9), however many sentences the lesson
    // lacks, and GB18030 with CRLF stays so. A UTF-8 file and its byte-order mark stay as they
    // are. Bytes valid in neither encoding stay on their untouched line while the edited line is
    // written in GB18030. A short file, or none, grows with empty numbered CRLF lines up to the
    // sentence, and a last line without an end first gets one.
    const Case cases[] = {
        {"sentence 9 of a lesson whose 1-3 are gone writes line 9, not line 6",
         Gb18030("(1)\r\n(2)\r\n(3)\r\n(4)\r\n(5)\r\n(6)六的笔记\r\n(7)\r\n(8)\r\n(9)\r\n"), 9, "客气。",
         Gb18030("(1)\r\n(2)\r\n(3)\r\n(4)\r\n(5)\r\n(6)六的笔记\r\n(7)\r\n(8)\r\n(9)客气。\r\n")},
        {"a UTF-8 file stays UTF-8", "(1)你好\r\n(2)\r\n(3)再见\r\n", 2, "客气。",
         "(1)你好\r\n(2)客气。\r\n(3)再见\r\n"},
        {"a UTF-8 file with a byte-order mark keeps it", "\xEF\xBB\xBF(1)你好\n(2)\n", 1, "早上好",
         "\xEF\xBB\xBF(1)早上好\n(2)\n"},
        {"bytes that are not GB18030 stay on lines not edited", "(1)\x80\xFF odd\r\n(2)\r\n", 2, "形容词",
         "(1)\x80\xFF odd\r\n" + Gb18030("(2)形容词\r\n")},
        {"a short file grows to the sentence with its numbers", Gb18030("(1)一"), 4, "四",
         Gb18030("(1)一\r\n(2)\r\n(3)\r\n(4)四\r\n")},
        {"no file yet", "", 2, "二", Gb18030("(1)\r\n(2)二\r\n")},
        {"a line break inside a note stays on its line", Gb18030("(1)\r\n"), 1, "第一行\n第二行",
         Gb18030("(1)第一行\u2029第二行\r\n")},
    };
    // The rows share one folder, so the note file is removed first and written again only when the
    // row has one.
    for (const Case& c : cases) {
        fs::remove(NoteFile());
        if (!c.before.empty()) {
            WriteNotes(c.before);
        }
        LessonNotes notes(Lesson());
        ASSERT_TRUE(notes.SetNoteText(c.sentence, c.typed).ok) << c.name;
        // SetNoteText marks the notes dirty and a successful Save clears the flag.
        EXPECT_TRUE(notes.dirty()) << c.name;
        ASSERT_TRUE(notes.Save().ok) << c.name;
        EXPECT_FALSE(notes.dirty()) << c.name;
        EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
        // Reading back must return the typed text unchanged, so in the last row the U+2029 stored
        // for a typed newline turns back into \n on load.
        EXPECT_EQ(LessonNotes(Lesson()).NoteText(c.sentence), c.typed) << c.name;
    }
}

// SetNoteText compares against the text the file holds rather than counting edits: retyping the
// shown note, or changing it and typing it back, leaves the notes clean. Once the file is deleted,
// a save of clean notes must not recreate it, which shows Save writes nothing without edits.
TEST_F(LessonNotesTest, ViewingOrRetypingTheSameNoteWritesNothing)
{
    WriteNotes("(1)客气。\r\n(2)\r\n");
    LessonNotes notes(Lesson());
    ASSERT_TRUE(notes.SetNoteText(1, notes.NoteText(1)).ok);
    EXPECT_FALSE(notes.dirty());
    ASSERT_TRUE(notes.SetNoteText(1, "changed").ok);
    ASSERT_TRUE(notes.SetNoteText(1, "客气。").ok);
    EXPECT_FALSE(notes.dirty()) << "typed back to what the file holds";
    fs::remove(NoteFile());
    EXPECT_TRUE(notes.Save().ok);
    EXPECT_FALSE(fs::exists(NoteFile())) << "a save without edits writes nothing";
}

TEST_F(LessonNotesTest, AFullDiskLeavesTheOldFileWholeAndKeepsTheNote)
{
    // 400 lines of 65 to 67 bytes, 26,692 bytes in all, so the rewritten file cannot fit under the
    // 20,480-byte limit set below.
    std::string big;
    for (int k = 1; k <= 400; ++k) {
        big += "(" + std::to_string(k) + ")" + std::string(60, 'n') + "\r\n";
    }
    WriteNotes(big);
    LessonNotes notes(Lesson());
    ASSERT_TRUE(notes.SetNoteText(3, "typed before the disk filled").ok);

    // A file-size limit makes the write fail part-way, as a full disk does.
    lectoria::test::FileSizeLimit limit(20480);
    // Without the limit in place no write can be made to fail, so the test stops here.
    ASSERT_TRUE(limit.active());
    const NoteStatus failed = notes.Save();
    // The limit is lifted right after the failing save so the reads and the second save below
    // write normally.
    limit.Lift();

    EXPECT_FALSE(failed.ok);
    // The message names the note file, the file keeps every old byte, and the edit stays dirty so
    // it can be saved again.
    EXPECT_NE(failed.message.find(NoteFile().string()), std::string::npos) << failed.message;
    EXPECT_EQ(ReadBytes(NoteFile()), big) << "the old file stays whole";
    EXPECT_TRUE(notes.dirty()) << "the typed note is still in memory";
    // Every other entry must be one of the .sau files, so a half-written temporary file left in
    // the lesson folder fails here.
    for (const auto& entry : fs::directory_iterator(m_lesson)) {
        EXPECT_EQ(entry.path().extension(), entry.path() == NoteFile() ? ".txt" : ".sau")
            << "no temporary file is left: " << entry.path();
    }

    // Nothing was lost in memory, so the same object now writes note 3.
    ASSERT_TRUE(notes.Save().ok) << "once there is room the same note is written";
    EXPECT_EQ(LessonNotes(Lesson()).NoteText(3), "typed before the disk filled");
}

TEST_F(LessonNotesTest, TwoWritersOfOneFileKeepEachOthersLines)
{
    WriteNotes(Gb18030("(1)\r\n(2)\r\n(3)\r\n"));
    LessonNotes first(Lesson());
    LessonNotes second(Lesson());
    ASSERT_TRUE(first.SetNoteText(1, "第一个程序").ok);
    ASSERT_TRUE(second.SetNoteText(3, "第二个程序").ok);
    ASSERT_TRUE(first.Save().ok);
    ASSERT_TRUE(second.Save().ok);
    EXPECT_EQ(ReadBytes(NoteFile()), Gb18030("(1)第一个程序\r\n(2)\r\n(3)第二个程序\r\n"));
}

// A folder at the note path makes the lesson Unreadable with a load error, and edits are refused
// before any save could replace the folder.
TEST_F(LessonNotesTest, AFolderWhereTheNoteFileShouldBeIsNeverWrittenOver)
{
    fs::create_directories(NoteFile() / "inside");
    LessonNotes notes(Lesson());
    EXPECT_EQ(notes.state(), LessonNotes::State::Unreadable);
    EXPECT_FALSE(notes.loadError().empty());
    EXPECT_FALSE(notes.SetNoteText(1, "x").ok);
    EXPECT_TRUE(fs::is_directory(NoteFile() / "inside"));
}

// Permission faults as a user the file modes apply to.
TEST_F(LessonNotesTest, UnreadableFilesAndReadOnlyFoldersFailVisiblyAndLoseNothing)
{
    // The exact bytes each row must leave in the file, checked after its check function runs.
    const std::string before = Gb18030("(1)旧笔记\r\n(2)\r\n");
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        std::function<int(LessonNotes&)> check; ///< 0 when the behaviour is right
    };
    // Row 1 leaves only the owner's write bit, so the other user cannot load the file: edits are
    // refused, nothing is dirty, and saving nothing succeeds. Row 2 leaves the file readable but
    // writable by no one, in a folder the other user cannot write to either: the edit is accepted,
    // the save fails with a message, and the note stays dirty. Returning 1 or 2 tells which step
    // went wrong.
    const Case cases[] = {
        {"an unreadable note file is not overwritten", [&] { fs::permissions(NoteFile(), fs::perms::owner_write); },
         [](LessonNotes& notes) {
             const bool refused = notes.state() == LessonNotes::State::Unreadable && !notes.SetNoteText(2, "x").ok;
             return refused && !notes.dirty() && notes.Save().ok ? 0 : 1;
         }},
        {"a read-only note file fails the save and keeps the note",
         [&] { fs::permissions(NoteFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         [](LessonNotes& notes) {
             if (!notes.SetNoteText(2, "新笔记").ok) {
                 return 1;
             }
             const NoteStatus status = notes.Save();
             return !status.ok && !status.message.empty() && notes.dirty() ? 0 : 2;
         }},
    };
    for (const Case& c : cases) {
        WriteNotes(before);
        // The root and book folders get every permission added so the other user can reach the
        // lesson. The lesson folder is writable by its owner only. The note file is opened fully,
        // since the previous row changed its mode, before arrange narrows it.
        fs::permissions(m_folder.path(), fs::perms::all, fs::perm_options::add);
        fs::permissions(m_lesson.parent_path(), fs::perms::all, fs::perm_options::add);
        fs::permissions(m_lesson, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(NoteFile(), fs::perms::all);
        c.arrange();
        const std::string lesson = Lesson();
        // The check runs as another user so the file modes apply to it; a negative result means no
        // such user could be taken on here.
        const int result = RunAsUnprivilegedUser([&] {
            LessonNotes notes(lesson);
            return c.check(notes);
        });
        // Owner read and write are restored at once, even when the test is skipped, so this
        // process can read the file below and the next row can rewrite it.
        fs::permissions(NoteFile(), fs::perms::owner_read | fs::perms::owner_write);
        if (result < 0) {
            // GTEST_SKIP leaves the test body, so any remaining rows do not run.
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        }
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(ReadBytes(NoteFile()), before) << c.name;
    }
}

// A missing note file gives the state Missing. CreateIfMissing writes exactly the given count of
// empty numbered CRLF lines, and does nothing once a file exists, whatever count it is given.
TEST_F(LessonNotesTest, AMissingFileIsCreatedForTheListedSentencesOnly)
{
    LessonNotes notes(Lesson());
    EXPECT_EQ(notes.state(), LessonNotes::State::Missing);
    notes.CreateIfMissing(3);
    EXPECT_EQ(ReadBytes(NoteFile()), "(1)\r\n(2)\r\n(3)\r\n");
    WriteNotes("(1)kept\r\n");
    LessonNotes(Lesson()).CreateIfMissing(5);
    EXPECT_EQ(ReadBytes(NoteFile()), "(1)kept\r\n") << "an existing file is left alone";
}

// SaveCopyTo writes the file with the edit applied to another path. The lesson's own file is still
// unsaved, so the notes stay dirty.
TEST_F(LessonNotesTest, ANoteOfAnotherFileCanBeSavedElsewhere)
{
    WriteNotes(Gb18030("(1)一\r\n(2)\r\n"));
    LessonNotes notes(Lesson());
    ASSERT_TRUE(notes.SetNoteText(2, "二").ok);
    const fs::path copy = m_folder.path() / "copy.txt";
    ASSERT_TRUE(notes.SaveCopyTo(copy.string()).ok);
    EXPECT_EQ(ReadBytes(copy), Gb18030("(1)一\r\n(2)二\r\n"));
    EXPECT_TRUE(notes.dirty()) << "the lesson's own file still lacks the note";
}

TEST_F(LessonNotesTest, ImportedNotesBecomeANewFile)
{
    const fs::path file = m_folder.path() / "new.txt";
    ASSERT_TRUE(CreateNoteFile(file.string(), {{1, "你好"}, {3, "再见\n明天见"}}).ok);
    EXPECT_EQ(ReadBytes(file), Gb18030("(1)你好\r\n(2)\r\n(3)再见\u2029明天见\r\n"));
    EXPECT_FALSE(CreateNoteFile(file.string(), {{kMaxNoteLine + 1, "x"}}).ok);
}

// Lesson returns the same object for the same path, so an edit made through one reference is seen
// by the next. SaveAll returns the failures, none here. After DropSaved, asking for the saved
// lesson again still shows the note, loaded from the file.
TEST_F(LessonNotesTest, TheStoreKeepsUnsavedLessonsAndForgetsSavedOnes)
{
    NotesStore store;
    LessonNotes& lesson = store.Lesson(Lesson());
    EXPECT_EQ(&store.Lesson(Lesson()), &lesson);
    ASSERT_TRUE(lesson.SetNoteText(5, "蓝色").ok);
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.SaveAll().empty());
    EXPECT_FALSE(store.dirty());
    store.DropSaved();
    EXPECT_EQ(store.Lesson(Lesson()).NoteText(5), "蓝色");
}

// The lines of a note file, numbered 1..count with the note "n<k>", ending each with `end`.
std::string NumberedLines(int count, const std::string& end, int first = 1)
{
    std::string lines;
    // NumberedLines(9, "\r\n", 3) gives only lines (3) to (9), which rebuild the tail of a file; a
    // first above count gives an empty string.
    for (int k = first; k <= count; ++k) {
        lines += "(" + std::to_string(k) + ")n" + std::to_string(k) + end;
    }
    return lines;
}

// Another program rearranges the file between the load and the save: the typed note still goes
// to the line it was typed on, or nowhere.
TEST_F(LessonNotesTest, ATypedNoteFollowsItsLineWhenOtherLinesAreInsertedOrRemoved)
{
    // The file as loaded: nine numbered lines with CRLF.
    const std::string nine = NumberedLines(9, "\r\n");
    struct Case
    {
        const char* name;
        int sentence;
        std::string meanwhile; ///< the file as the other program left it
        std::string after;     ///< empty: the note must not be written
    };
    // The typed note is matched to the line still numbered as its sentence, so lines added on top
    // or removed elsewhere move it without losing it. In the fourth row a new line stands above
    // and line (7) is gone, yet the note still lands on (5). Only when the numbered line itself is
    // gone, in the row whose after is empty, is nothing written.
    const Case cases[] = {
        {"a line put on top", 2, "(0)x\r\n" + nine,
         "(0)x\r\n(1)n1\r\n(2)n2 typed\r\n" + NumberedLines(9, "\r\n", 3)},
        {"two lines on top", 9, "a\r\nb\r\n" + nine, "a\r\nb\r\n" + NumberedLines(8, "\r\n") + "(9)n9 typed\r\n"},
        {"the first line removed", 2, NumberedLines(9, "\r\n", 2), "(2)n2 typed\r\n" + NumberedLines(9, "\r\n", 3)},
        {"a line inserted above, one removed below", 5,
         "(1)n1\r\nnew\r\n(2)n2\r\n(3)n3\r\n(4)n4\r\n(5)n5\r\n(6)n6\r\n(8)n8\r\n(9)n9\r\n",
         "(1)n1\r\nnew\r\n(2)n2\r\n(3)n3\r\n(4)n4\r\n(5)n5 typed\r\n(6)n6\r\n(8)n8\r\n(9)n9\r\n"},
        {"the edited line itself removed", 4, "(1)n1\r\n(2)n2\r\n(3)n3\r\n(5)n5\r\n", ""},
        {"lines below the edited one removed", 3, "(1)n1\r\n(2)n2\r\n(3)n3\r\n", "(1)n1\r\n(2)n2\r\n(3)n3 typed\r\n"},
    };
    for (const Case& c : cases) {
        WriteNotes(nine);
        LessonNotes notes(Lesson());
        // The typed text is the loaded note plus " typed", so the expected bytes show which line
        // received it.
        ASSERT_TRUE(notes.SetNoteText(c.sentence, notes.NoteText(c.sentence) + " typed").ok) << c.name;
        // The other program's version replaces the file after the load and before the save.
        WriteNotes(c.meanwhile);
        const NoteStatus status = notes.Save();
        // A lost line yields one conflict with found false and a message. The file keeps the other
        // program's bytes and the note stays dirty for the user.
        if (c.after.empty()) {
            EXPECT_FALSE(status.ok) << c.name;
            ASSERT_EQ(status.conflicts.size(), 1u) << c.name;
            EXPECT_FALSE(status.conflicts[0].found) << c.name;
            EXPECT_FALSE(status.message.empty()) << c.name;
            EXPECT_EQ(ReadBytes(NoteFile()), c.meanwhile) << c.name;
            EXPECT_TRUE(notes.dirty()) << c.name << ": the typed note is kept";
        } else {
            EXPECT_TRUE(status.ok) << c.name << ": " << status.message;
            EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
        }
    }
}

// The note on screen was saved once; then a line is put on top; typing on goes to the same line.
TEST_F(LessonNotesTest, ASecondSaveOfTheSameNoteFindsItsLineAfterAnInsertion)
{
    // After the first save, "(0)x" is put on top of the file. The second and third saves must both
    // find line (2), so the file ends with only the latest text there and the inserted line kept.
    WriteNotes(NumberedLines(9, "\r\n"));
    LessonNotes notes(Lesson());
    ASSERT_TRUE(notes.SetNoteText(2, "n2 AAA").ok);
    ASSERT_TRUE(notes.Save().ok);
    WriteNotes("(0)x\r\n" + ReadBytes(NoteFile()));
    ASSERT_TRUE(notes.SetNoteText(2, "n2 AAA BBB").ok);
    ASSERT_TRUE(notes.Save().ok);
    ASSERT_TRUE(notes.SetNoteText(2, "n2 AAA BBB CCC").ok);
    ASSERT_TRUE(notes.Save().ok);
    EXPECT_EQ(ReadBytes(NoteFile()), "(0)x\r\n(1)n1\r\n(2)n2 AAA BBB CCC\r\n" + NumberedLines(9, "\r\n", 3));
}

// A second writer is a real second process, as another profile's window on the same library is.
TEST_F(LessonNotesTest, ALineAnotherWriterChangedIsLeftToTheUser)
{
    // Forks and execs the helper writer named by LECTORIA_NOTE_WRITER with the lesson, sentence
    // number and text, so the other write comes from a separate process. The child exits with 127
    // when exec fails. The raw waitpid status is returned: 0 only for a normal exit with code 0,
    // and -1 if waitpid fails.
    const auto otherWriter = [this](int sentence, const std::string& text) {
        const std::string lesson = Lesson();
        const std::string number = std::to_string(sentence);
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::execl(LECTORIA_NOTE_WRITER, LECTORIA_NOTE_WRITER, lesson.c_str(), number.c_str(), text.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = -1;
        ::waitpid(writer, &status, 0);
        return status;
    };
    const std::string start = Gb18030("(1)\r\n(2)二\r\n(3)\r\n");
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        const char* decision; ///< "mine", "theirs" or "" (no conflict)
        std::string after;
    };
    const Case cases[] = {
        {"the other window saved the same sentence; keep mine", [&] { ASSERT_EQ(otherWriter(1, "A's note"), 0); },
         "mine", Gb18030("(1)B's note\r\n(2)二\r\n(3)\r\n")},
        {"the other window saved the same sentence; keep theirs", [&] { ASSERT_EQ(otherWriter(1, "A's note"), 0); },
         "theirs", Gb18030("(1)A's note\r\n(2)二\r\n(3)\r\n")},
        {"another program appended to the line", [&] { WriteNotes(Gb18030("(1) appended\r\n(2)二\r\n(3)\r\n")); },
         "theirs", Gb18030("(1) appended\r\n(2)二\r\n(3)\r\n")},
        {"another program appended and put a line on top; keep mine",
         [&] { WriteNotes(Gb18030("top\r\n(1) appended\r\n(2)二\r\n(3)\r\n")); }, "mine",
         Gb18030("top\r\n(1)B's note\r\n(2)二\r\n(3)\r\n")},
        {"the other window saved another sentence", [&] { ASSERT_EQ(otherWriter(3, "A's note"), 0); }, "",
         Gb18030("(1)B's note\r\n(2)二\r\n(3)A's note\r\n")},
        {"the other window saved the same text", [&] { ASSERT_EQ(otherWriter(1, "B's note"), 0); }, "",
         Gb18030("(1)B's note\r\n(2)二\r\n(3)\r\n")},
    };
    for (const Case& c : cases) {
        WriteNotes(start);
        // A new store for each row, so no lesson object carries over from the previous row.
        NotesStore store;
        LessonNotes& notes = store.Lesson(Lesson());
        ASSERT_TRUE(notes.SetNoteText(1, "B's note").ok) << c.name;
        c.meanwhile();
        // The file as the other writer left it; a save that meets a conflict must leave exactly
        // these bytes.
        const std::string theirs = ReadBytes(NoteFile());
        // SaveAll lists each failed lesson with its status; a row with no decision expects no
        // failures.
        const auto failures = store.SaveAll();
        if (std::string(c.decision).empty()) {
            EXPECT_TRUE(failures.empty()) << c.name;
            EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
            continue;
        }
        ASSERT_EQ(failures.size(), 1u) << c.name;
        const NoteStatus& status = failures[0].second;
        // The conflict names sentence 1 and the text typed here, with found true because the
        // numbered line still exists.
        ASSERT_TRUE(status.conflict()) << c.name;
        EXPECT_EQ(status.conflicts[0].sentence, 1) << c.name;
        EXPECT_EQ(status.conflicts[0].mine, "B's note") << c.name;
        EXPECT_TRUE(status.conflicts[0].found) << c.name;
        EXPECT_EQ(ReadBytes(NoteFile()), theirs) << c.name << ": the other writer's line stays until the user decides";
        EXPECT_TRUE(notes.dirty()) << c.name;
        if (std::string(c.decision) == "mine") {
            // KeepMine reports success and leaves the note for the next save to write. KeepTheirs
            // adopts the file's text, so nothing is left to save and the notes are clean.
            ASSERT_TRUE(notes.KeepMine(1)) << c.name;
        } else {
            notes.KeepTheirs(1);
            EXPECT_FALSE(notes.dirty()) << c.name;
        }
        // The save after a decision succeeds and clears the conflict list.
        EXPECT_TRUE(notes.Save().ok) << c.name;
        EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
        EXPECT_TRUE(notes.conflicts().empty()) << c.name;
    }
}

// Each line is read in its own encoding; lines not typed on keep their bytes; a typed line goes
// in as UTF-8 unless the whole file is GB18030.
TEST_F(LessonNotesTest, EachLineIsReadInItsOwnEncodingAndTypedLinesFollowTheFile)
{
    struct Case
    {
        const char* name;
        std::string before;
        std::map<int, std::string> shown;
        int sentence;
        std::string meanwhile; ///< the file as another program left it; empty: untouched
        std::string after;
    };
    const Case cases[] = {
        {"a UTF-8 file with one GBK line", "(1)你好。\r\n" + Gb18030("(2)再见。\r\n") + "(3)谢谢。\r\n",
         {{1, "你好。"}, {2, "再见。"}, {3, "谢谢。"}}, 3, "",
         "(1)你好。\r\n" + Gb18030("(2)再见。\r\n") + "(3)谢谢。!\r\n"},
        {"the GBK line itself typed on", "(1)你好。\r\n" + Gb18030("(2)再见。\r\n"), {{2, "再见。"}}, 2, "",
         "(1)你好。\r\n(2)再见。!\r\n"},
        {"a whole file in GBK stays GBK", Gb18030("(1)你好。\r\n(2)再见。\r\n"), {{1, "你好。"}, {2, "再见。"}}, 2, "",
         Gb18030("(1)你好。\r\n(2)再见。!\r\n")},
        {"a GBK file turned into UTF-8 just before the save", Gb18030("(1)你好。\r\n(2)再见。\r\n"),
         {{2, "再见。"}}, 2, "(1)你好。\r\n(2)再见。\r\n", "(1)你好。\r\n(2)再见。!\r\n"},
        {"a UTF-8 file turned into GBK just before the save", "(1)你好。\r\n(2)再见。\r\n", {{1, "你好。"}}, 1,
         Gb18030("(1)你好。\r\n(2)再见。\r\n"), Gb18030("(1)你好。!\r\n(2)再见。\r\n")},
    };
    for (const Case& c : cases) {
        WriteNotes(c.before);
        LessonNotes notes(Lesson());
        // Each line is decoded on its own, so a GBK line in a UTF-8 file still reads as the shown
        // text.
        for (const auto& [k, text] : c.shown) {
            EXPECT_EQ(notes.NoteText(k), text) << c.name << ", sentence " << k;
        }
        // "!" is appended to the shown text so the expected bytes reveal which encoding the typed
        // line was written in.
        ASSERT_TRUE(notes.SetNoteText(c.sentence, notes.NoteText(c.sentence) + "!").ok) << c.name;
        if (!c.meanwhile.empty()) {
            WriteNotes(c.meanwhile);
        }
        const NoteStatus status = notes.Save();
        EXPECT_TRUE(status.ok) << c.name << ": " << status.message;
        EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
    }
}

// CR alone, LF and CR LF each end a line and are written back as found.
TEST_F(LessonNotesTest, EveryKindOfLineEndEndsALineAndStays)
{
    struct Case
    {
        const char* name;
        std::string before;
        int sentence;
        std::string after;
    };
    // Each line keeps its own end: CR alone, LF, or a mix. A new line takes the end most lines
    // use, as in the fourth row with CR twice against CRLF once. A last line without an end gets
    // one before lines are added, here CR, the only end in the file. An untouched last line
    // without an end, like (4)n4, stays without one.
    const Case cases[] = {
        {"old Mac line ends", NumberedLines(9, "\r"), 2, "(1)n1\r(2)n2!\r" + NumberedLines(9, "\r", 3)},
        {"Unix line ends", NumberedLines(3, "\n"), 3, "(1)n1\n(2)n2\n(3)n3!\n"},
        {"mixed line ends", "(1)n1\r(2)n2\n(3)n3\r\n(4)n4", 3, "(1)n1\r(2)n2\n(3)n3!\r\n(4)n4"},
        {"a new line takes the ending most lines have", "(1)n1\r(2)n2\r(3)n3\r\n", 5,
         "(1)n1\r(2)n2\r(3)n3\r\n(4)\r(5)!\r"},
        {"a last line without an end gets one before a new line", NumberedLines(1, "\r") + "(2)n2", 3,
         "(1)n1\r(2)n2\r(3)!\r"},
    };
    for (const Case& c : cases) {
        WriteNotes(c.before);
        LessonNotes notes(Lesson());
        // Every row has a (2)n2 line, so this checks that each kind of end, CR alone included,
        // split the lines on reading.
        EXPECT_EQ(notes.NoteText(2), c.before.find("(2)n2") != std::string::npos ? "n2" : "") << c.name;
        // For a sentence with no line NoteText is empty, so the new line reads "(5)!".
        ASSERT_TRUE(notes.SetNoteText(c.sentence, notes.NoteText(c.sentence) + "!").ok) << c.name;
        ASSERT_TRUE(notes.Save().ok) << c.name;
        EXPECT_EQ(ReadBytes(NoteFile()), c.after) << c.name;
    }
}

// Folders unpacked from Windows archives are named in GBK bytes: their notes are read and
// written through the names as they are on disk, and messages show the names readably.
TEST_F(LessonNotesTest, NotesInFoldersNamedInGbkAreReadAndWritten)
{
    // Folder names in GBK bytes, which are not valid UTF-8.
    const std::string gbkBook = Gb18030("新概念英语");
    const std::string gbkLesson = Gb18030("Lesson 003 第三课");
    struct Case
    {
        const char* name;
        std::string book;
        std::string lesson;
    };
    const Case cases[] = {
        {"a lesson folder in GBK", "Oxford Junior English", gbkLesson},
        {"a book folder in GBK", gbkBook, "Lesson 003 Three"},
        {"both in GBK", gbkBook, gbkLesson},
    };
    for (const Case& c : cases) {
        const fs::path lesson = m_folder.path() / c.book / c.lesson;
        // The note file name starts with the book folder's name in the same bytes.
        const fs::path file = lesson / (c.book + " Lesson003.txt");
        m_folder.Write(file.lexically_relative(m_folder.path()), Gb18030("(1)一\r\n(2)\r\n"));
        // The lesson is opened both by its on-disk path and by the readable path DisplayPath
        // gives. Both must load and save the very same file, which is reset to its starting bytes
        // after each pass.
        for (const std::string& path : {lesson.string(), lectoria::library::DisplayPath(lesson.string())}) {
            LessonNotes notes(path);
            EXPECT_EQ(notes.state(), LessonNotes::State::Loaded) << c.name;
            EXPECT_EQ(notes.NoteText(1), "一") << c.name;
            ASSERT_TRUE(notes.SetNoteText(2, "二").ok) << c.name;
            const NoteStatus status = notes.Save();
            EXPECT_TRUE(status.ok) << c.name << ": " << status.message;
            EXPECT_EQ(ReadBytes(file), Gb18030("(1)一\r\n(2)二\r\n")) << c.name;
            m_folder.Write(file.lexically_relative(m_folder.path()), Gb18030("(1)一\r\n(2)\r\n"));
        }
        // A save that fails names the folder as the user knows it.
        const fs::path gone = m_folder.path() / c.book / (c.lesson + Gb18030("乙"));
        fs::create_directories(gone);
        LessonNotes notes(gone.string());
        ASSERT_TRUE(notes.SetNoteText(1, "x").ok) << c.name;
        fs::remove_all(gone);
        const NoteStatus failed = notes.Save();
        EXPECT_FALSE(failed.ok) << c.name;
        EXPECT_TRUE(lectoria::library::IsUtf8(failed.message)) << c.name << ": " << failed.message;
        EXPECT_NE(failed.message.find(lectoria::library::DisplayPath(gone.string())), std::string::npos)
            << c.name << ": " << failed.message;
        // Removes this row's lesson folder before the next row.
        fs::remove_all(m_folder.path() / c.book / c.lesson);
    }
}

} // namespace

namespace {

// A writer killed at any moment leaves the note file old or new, never cut.
TEST_F(LessonNotesTest, AKilledWriterLeavesTheOldOrTheNewFile)
{
    // The first six lines that every version of the file shares.
    const std::string head = Gb18030("(1)第一句\r\n(2)\r\n(3)\r\n(4)\r\n(5)\r\n(6)\r\n");
    WriteNotes(head + "(7)\r\n");
    const std::string a = head + "(7)" + std::string(3000, 'A') + "\r\n";
    const std::string b = head + "(7)" + std::string(5000, 'B') + "\r\n";
    // Seeding with the process id varies the kill times from run to run.
    std::srand(static_cast<unsigned>(::getpid()));
    // Forty rounds, each killing the writer after usleep waits 20,000 to 79,999 microseconds, so
    // the kills land at different points of its work.
    for (int round = 0; round < 40; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::execl(LECTORIA_NOTE_WRITER, LECTORIA_NOTE_WRITER, Lesson().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(static_cast<useconds_t>(20000 + std::rand() % 60000));
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        // A writer that ended on its own, for example with 127 after a failed exec, was never
        // interrupted, so the test fails rather than count the round.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
        const std::string now = ReadBytes(NoteFile());
        ASSERT_TRUE(now == a || now == b || now == head + "(7)\r\n")
            << "round " << round << ": " << now.size() << " bytes";
    }
}

// A note file that is no regular file (a FIFO without a writer, a link to a device that never
// ends) or one far too large: reading it neither waits nor fills the memory, the lesson reads on
// without notes, the message says why, and the node is never replaced.
TEST_F(LessonNotesTest, ANoteFileThatIsAFifoADeviceOrHugeIsRefusedAtOnce)
{
    // A FIFO outside the lesson, for the link row to point at.
    const fs::path fifo = m_folder.path() / "elsewhere.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* says;
    };
    // Each row puts a different node at the note path and gives a word the load error must contain
    // for it. The size row makes the file one byte over kMaxNoteFileBytes, and resize_file fills
    // the added length with zero bytes.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(NoteFile().c_str(), 0600), 0); }, "命名管道"},
        {"a link to a FIFO", [&] { fs::create_symlink(fifo, NoteFile()); }, "命名管道"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", NoteFile()); }, "设备"},
        {"a link to /dev/urandom", [&] { fs::create_symlink("/dev/urandom", NoteFile()); }, "设备"},
        {"a file past the size limit",
         [&] {
             WriteNotes("(1)\r\n");
             fs::resize_file(NoteFile(), static_cast<std::uintmax_t>(lectoria::library::kMaxNoteFileBytes) + 1);
         },
         "过大"},
    };
    for (const Case& c : cases) {
        // The previous row's node is removed first; on a link, remove deletes the link and not its
        // target.
        fs::remove(NoteFile());
        c.arrange();
        // symlink_status does not follow links, so the recorded type is that of the node itself,
        // checked unchanged at the end.
        const fs::file_status before = fs::symlink_status(NoteFile());
        const std::string lesson = Lesson();
        const std::string says = c.says;
        // FinishesWithin bounds the load, so a read that blocks on a FIFO or runs through an
        // endless device fails the test instead of hanging it. The load must give Unreadable, the
        // expected word, refused edits and no note text.
        EXPECT_TRUE(lectoria::test::FinishesWithin(20, [&] {
            LessonNotes notes(lesson);
            return notes.state() == LessonNotes::State::Unreadable &&
                   notes.loadError().find(says) != std::string::npos && !notes.SetNoteText(1, "x").ok &&
                   notes.NoteText(1).empty();
        })) << c.name;
        // Swapped in between the load and the save: the save refuses it too.
        EXPECT_TRUE(lectoria::test::FinishesWithin(20, [&] {
            // The special node is moved aside and a plain file loads in its place, then the node
            // is moved back. The save must refuse it and keep the note dirty.
            const fs::path aside = fs::path(lesson) / "aside";
            fs::rename(NoteFile(), aside);
            {
                // The inner braces close the stream so the bytes are on disk before the load.
                std::ofstream(NoteFile(), std::ios::binary) << "(1)\r\n";
            }
            LessonNotes notes(lesson);
            fs::remove(NoteFile());
            fs::rename(aside, NoteFile());
            return notes.SetNoteText(1, "x").ok && !notes.Save().ok && notes.dirty();
        })) << c.name;
        // The node keeps its type, so no save replaced it with a regular file.
        EXPECT_EQ(fs::symlink_status(NoteFile()).type(), before.type()) << c.name;
    }
}

// Only a lesson of a library gets a note file, never an ordinary folder a profile points at.
TEST(LessonNoteFiles, OnlyALessonWithSentencesGetsANoteFile)
{
    // Each row makes its folder with the listed files and calls CreateIfMissing with the given
    // count. Only the last row may gain one entry, the note file. The Documents/Music row shows
    // that a sentence file and a positive count are not enough, and the Lesson 4 row that a count
    // of 0 creates nothing.
    TempFolder folder;
    struct Case
    {
        const char* folder;
        std::vector<const char*> files;
        int count;
        bool created;
    };
    const Case cases[] = {
        {"Documents", {"report.odt", "letter.txt"}, 2, false},
        {"Documents/Music", {"01 song.sau"}, 1, false},
        {"Book/Lesson 3 Empty", {}, 0, false},
        {"Book/Lesson 4 Not yet listed", {"01 One.sau"}, 0, false},
        {"Book/Lesson 5 Real", {"01 One.sau", "02 Two.sau"}, 2, true},
    };
    for (const Case& c : cases) {
        const fs::path lesson = folder.path() / c.folder;
        fs::create_directories(lesson);
        for (const char* file : c.files) {
            folder.Write(fs::path(c.folder) / file);
        }
        // Entries are counted before and after, so any extra file the call leaves shows up, not
        // only the note file.
        const std::size_t entries = std::distance(fs::directory_iterator(lesson), fs::directory_iterator());
        LessonNotes(lesson.string()).CreateIfMissing(c.count);
        const std::size_t after = std::distance(fs::directory_iterator(lesson), fs::directory_iterator());
        EXPECT_EQ(after, entries + (c.created ? 1 : 0)) << c.folder;
        EXPECT_EQ(fs::exists(lectoria::library::NoteFileOf(lesson.string())), c.created) << c.folder;
    }
}

} // namespace
