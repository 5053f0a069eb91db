// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Gb18030.h"
#include "OtherUser.h"
#include "TempFolder.h"
#include "library/FileNames.h"

using namespace lectoria::library;
using lectoria::test::Gb18030;
using lectoria::test::RunAsUnprivilegedUser;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// BookNames is checked at the front, the middle and the back, so moving any of the nine titles
// fails here. BookList must join the same names in the same order with '/', with no separator
// after the last one.
TEST(BookNames, NineBooksInOrder)
{
    ASSERT_EQ(BookNames().size(), 9u);
    EXPECT_EQ(BookNames().front(), "New Concept English Book 1");
    EXPECT_EQ(BookNames()[4], "Primary English For China");
    EXPECT_EQ(BookNames().back(), "Some English Songs");
    EXPECT_EQ(BookList(), "New Concept English Book 1/New Concept English Book 2/New Concept English Book 3/"
                          "New Concept English Book 4/Primary English For China/Oxford Junior English/"
                          "Some English Movings/Some English News and Speakings/Some English Songs");
}

// The root keeps its trailing separator, the book is the second-to-last component and the lesson
// is the last. NoteFileOf names the note "<book> Lesson<number>.txt" inside the lesson folder and
// drops the blank after "Lesson", so "Lesson 12 Colours" in Oxford Junior English gives "Oxford
// Junior English Lesson12.txt".
TEST(PathOperations, DeriveRootBookLessonAndNoteFile)
{
    const std::string songs = "/Lib/Some English Songs/Lesson 021 Never grow up";
    EXPECT_EQ(LibraryRootOf(songs), "/Lib/");
    EXPECT_EQ(BookNameOf(songs), "Some English Songs");
    EXPECT_EQ(LessonNameOf(songs), "Lesson 021 Never grow up");
    EXPECT_EQ(NoteFileOf("/Lib/Oxford Junior English/Lesson 12 Colours"),
              "/Lib/Oxford Junior English/Lesson 12 Colours/Oxford Junior English Lesson12.txt");
    EXPECT_EQ(NoteFileOf("/Lib/New Concept English Book 1/Lesson 001 Excuse me"),
              "/Lib/New Concept English Book 1/Lesson 001 Excuse me/New Concept English Book 1 Lesson001.txt");
    // No blank after the number: the lesson number is empty.
    EXPECT_EQ(NoteFileOf("/Lib/Some English Songs/Lesson 021"), "/Lib/Some English Songs/Lesson 021/Some English "
                                                                "Songs Lesson.txt");
    // A path without any separator has no book folder above the lesson, so no root can be cut from
    // it and the result is empty.
    EXPECT_EQ(LibraryRootOf("relative"), "");
}

// Trailing separators must be stripped before components are counted from the end, or the book and
// lesson would shift by one.
TEST(PathOperations, TrailingSeparatorsAndShortPaths)
{
    struct Case
    {
        const char* lesson;
        const char* root;
        const char* book;
        const char* name;
    };
    // Each row gives a lesson path, then its expected root, book and lesson name. An empty root or
    // book means the path has too few components for that part.
    const Case cases[] = {
        // A folder picker may hand the lesson back with a separator at its end.
        {"/Lib/Songs/Lesson 021 Never/", "/Lib/", "Songs", "Lesson 021 Never"},
        {"/Lib/Songs/Lesson 021 Never//", "/Lib/", "Songs", "Lesson 021 Never"},
        {"Lib/Songs/Lesson 021 Never", "Lib/", "Songs", "Lesson 021 Never"},
        {"/Songs/Lesson 021 Never", "/", "Songs", "Lesson 021 Never"},
        // Too short to hold a library root: none, never the file system's root.
        {"/Lesson 021 Never", "", "", "Lesson 021 Never"},
        {"Songs/Lesson 021 Never", "", "Songs", "Lesson 021 Never"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryRootOf(c.lesson), c.root) << c.lesson;
        EXPECT_EQ(BookNameOf(c.lesson), c.book) << c.lesson;
        EXPECT_EQ(LessonNameOf(c.lesson), c.name) << c.lesson;
    }
    // The note file and both audio paths also ignore the trailing separator. A topic item's
    // backslashes become native separators under the library root, and '?' becomes '^' in the file
    // name.
    EXPECT_EQ(NoteFileOf("/Lib/Songs/Lesson 021 Never/"), "/Lib/Songs/Lesson 021 Never/Songs Lesson021.txt");
    EXPECT_EQ(SentenceAudioPath("/Lib/Songs/Lesson 021 Never/", false, "01 Go?", ""),
              "/Lib/Songs/Lesson 021 Never/01 Go^.sau");
    EXPECT_EQ(SentenceAudioPath("/Lib/Songs/Lesson 021 Never/", true, "", "Other\\Lesson 002 B\\01 Go?"),
              "/Lib/Other/Lesson 002 B/01 Go^.sau");
}

// With a live QCoreApplication, ProgramDirectory must name the folder that holds this test binary
// and end with kPathSeparator. After the application object is gone, it must fall back to the
// current directory.
TEST(PathOperations, ProgramDirectoryHoldsThisTest)
{
    // QCoreApplication needs argc and argv to stay valid while it lives. The inner block destroys
    // it before the fallback is checked.
    int argc = 1;
    char name[] = "test_library";
    char* argv[] = {name, nullptr};
    {
        const QCoreApplication application(argc, argv);
        const std::string directory = ProgramDirectory();
        ASSERT_FALSE(directory.empty());
        EXPECT_EQ(directory.back(), kPathSeparator);
        // The check expects the test binary to be named test_library, matching argv[0].
        EXPECT_TRUE(fs::exists(fs::path(directory) / "test_library")) << directory;
    }
    // Without an application object Qt knows no program folder; the result must not become the root.
    EXPECT_EQ(fs::path(ProgramDirectory()), fs::current_path() / "");
}

// SentenceId keeps the first and last words of the book name without blanks, then "Lesson" and its
// number, then 'T' and the sentence number. "New Concept English Book 1" gives "New1", and "Oxford
// Junior English" gives "OxfordEnglish". An empty item still yields the bare "T".
TEST(SentenceId, CutsTheCompactMarkId)
{
    EXPECT_EQ(SentenceId("New Concept English Book 1\\Lesson 003 Sorry, sir\\02 My coat and my umbrella please."),
              "New1Lesson003T02");
    EXPECT_EQ(SentenceId("Some English Songs\\Lesson 019 Moon river\\08 Wherever you're going"),
              "SomeSongsLesson019T08");
    EXPECT_EQ(SentenceId("Oxford Junior English\\Lesson 12 Colours\\03 Red"), "OxfordEnglishLesson12T03");
    EXPECT_EQ(SentenceId(""), "T");
}

// SentenceIdInLesson, given the prefix computed once for the lesson, must produce the same id as
// SentenceId on the full item. This must hold for a plain title, a bare number, a leading blank,
// an empty title and a backslash inside the title.
TEST(SentenceId, InALessonEqualsTheIdOfTheWholeEntry)
{
    const std::string lesson = "New Concept English Book 1\\Lesson 003 Sorry, sir\\";
    const std::string prefix = SentenceId(lesson);
    // id starts non-empty, so a call that appended to it instead of replacing it would fail the
    // comparison.
    std::string id = "left over";
    for (const char* title : {"02 My coat and my umbrella please.", "05", " 07 after a blank", "", "11\\odd"}) {
        SentenceIdInLesson(prefix, title, id);
        EXPECT_EQ(id, SentenceId(lesson + title)) << title;
    }
}

// One row: the title, its expected leading number, the text after the first blank, and whether
// that text starts and ends a sentence.
struct TitleCase
{
    const char* title;
    int number;
    const char* text;
    bool starts;
    bool ends;
};

// A lower-case first character, as in "the train" or "he said", does not start a sentence, while
// "'Twas" does. A comma leaves the sentence open, while '.', '?', '!' or a closing quote end it. A
// bare number has no text, a title without a number reads as 0, and an overflowing number is
// clamped to 2147483647.
TEST(SentenceTitles, NumberTextAndSentenceBoundaries)
{
    const TitleCase cases[] = {
        {"05 Is it your coat?", 5, "Is it your coat?", true, true},
        {"03 When I got to the station,", 3, "When I got to the station,", true, false},
        {"04 the train had already left.", 4, "the train had already left.", false, true},
        {"07 'Twas late!", 7, "'Twas late!", true, true},
        {"08 he said 'yes'", 8, "he said 'yes'", false, true},
        {"12", 12, "", false, false},
        {"abc def", 0, "def", false, false},
        {"", 0, "", false, false},
        {"99999999999999999999 Huge.", 2147483647, "Huge.", true, true},
    };
    for (const TitleCase& c : cases) {
        EXPECT_EQ(SentenceNumber(c.title), c.number) << c.title;
        EXPECT_EQ(SentenceText(c.title), c.text) << c.title;
        EXPECT_EQ(StartsSentence(c.title), c.starts) << c.title;
        EXPECT_EQ(EndsSentence(c.title), c.ends) << c.title;
    }
}

// '?' in a title and '^' in its file name are exchanged, and the two functions undo each other.
TEST(SentenceTitles, QuestionMarkIsStoredAsCaret)
{
    EXPECT_EQ(TitleToFileName("05 Is it your coat?"), "05 Is it your coat^");
    EXPECT_EQ(FileNameToTitle("05 Is it your coat^"), "05 Is it your coat?");
}

// FindSentenceItem returns the first item whose number matches, so "02 again." is never chosen.
// With no match it falls back to the last item, and an empty list gives an empty string.
TEST(FindSentenceItem, FirstWithTheNumberElseTheLast)
{
    const std::vector<std::string> items = {"01 One.", "02 Two", "02 again.", "04 Four."};
    EXPECT_EQ(FindSentenceItem(items, 2), "02 Two");
    EXPECT_EQ(FindSentenceItem(items, 3), "04 Four.");
    EXPECT_EQ(FindSentenceItem({}, 1), "");
}

// In text mode the file lies in the given lesson folder. In topic mode only the library root of
// the given lesson is used, and the item's own book and lesson choose the folder.
TEST(SentenceAudioPath, TextAndTopicMode)
{
    EXPECT_EQ(SentenceAudioPath("/Lib/Book/Lesson 001 A", false, "05 Is it your coat?", ""),
              "/Lib/Book/Lesson 001 A/05 Is it your coat^.sau");
    EXPECT_EQ(SentenceAudioPath("/Lib/Book/Lesson 001 A", true, "05 Is it your coat?",
                                "Other Book\\Lesson 002 B\\05 Is it your coat?"),
              "/Lib/Other Book/Lesson 002 B/05 Is it your coat^.sau");
}

// Only regular files whose extension is ".sau" in any case are listed, so "06 folder.sau" (a
// directory) and "03 notes.txt" are dropped. The extension is cut off and '^' is shown as '?', so
// "10 Thank you..sau" keeps its period. Titles come out by number, then ignoring case.
TEST(FillLessonList, ListsTitlesInReadingOrderWithQuestionMarksRestored)
{
    TempFolder folder;
    const fs::path lesson = folder.path() / "New Concept English Book 1" / "Lesson 001 Excuse me";
    for (const char* name : {"10 Thank you..sau", "02 Yes^.sau", "01 Excuse me!.sau", "05 Is it your coat^.sau",
                             "03 notes.txt", "04 UPPER.SAU", "04 lower.sau"}) {
        // Write is given paths relative to the temporary folder, as elsewhere in these tests.
        folder.Write(lesson.lexically_relative(folder.path()) / name);
    }
    fs::create_directories(lesson / "06 folder.sau");
    const std::vector<std::string> expected = {"01 Excuse me!",       "02 Yes?",      "04 lower", "04 UPPER",
                                               "05 Is it your coat?", "10 Thank you."};
    EXPECT_EQ(FillLessonList(lesson.string()), expected);

    // A listed title, turned back into a path by SentenceAudioPath, must name a file that exists.
    const std::string audio = SentenceAudioPath(lesson.string(), false, expected[4], "");
    EXPECT_TRUE(fs::exists(audio)) << audio;
}

// FillLessonList gives an empty list both for a missing folder and for an empty one. ListLesson,
// which does report errors, treats an empty lesson as no error.
TEST(FillLessonList, MissingOrEmptyFolderGivesAnEmptyList)
{
    TempFolder folder;
    EXPECT_TRUE(FillLessonList((folder.path() / "missing").string()).empty());
    EXPECT_TRUE(FillLessonList(folder.path().string()).empty());
    EXPECT_TRUE(ListLesson(folder.path().string()).ok()) << "an empty lesson is no fault";
}

// name labels the case in failure output.
struct ListingCase
{
    const char* name;
    std::string folder;   ///< the folder listed
    bool book;            ///< ListBook, else ListLesson
    std::string expected; ///< the message, naming the folder at fault
};

// When the folder above the lesson is missing, the message names that book folder, even when a
// folder higher up ("Nowhere") is what is absent. A missing lesson in an existing book names the
// lesson, and a lesson path that is a regular file gets its own message.
TEST(FolderListing, AMissingFolderIsReportedByNameAndKind)
{
    TempFolder folder;
    const std::string root = folder.path().string() + "/";
    folder.Write("Book/Lesson 001 A/01 One..sau");
    folder.Write("Book/Lesson 002 File");
    const ListingCase cases[] = {
        {"missing book", root + "Gone/Lesson 001 A", false, "找不到课本文件夹: " + root + "Gone"},
        {"missing library", root + "Nowhere/Book/Lesson 001 A", false, "找不到课本文件夹: " + root + "Nowhere/Book"},
        {"missing lesson", root + "Book/Lesson 009 B", false, "找不到课文文件夹: " + root + "Book/Lesson 009 B"},
        {"lesson is a file", root + "Book/Lesson 002 File", false,
         "课文路径不是文件夹: " + root + "Book/Lesson 002 File"},
        {"missing book listed", root + "Gone", true, "找不到课本文件夹: " + root + "Gone"},
    };
    for (const ListingCase& c : cases) {
        const FolderListing listing = c.book ? ListBook(c.folder) : ListLesson(c.folder);
        EXPECT_EQ(listing.error, c.expected) << c.name;
        EXPECT_TRUE(listing.names.empty()) << c.name;
    }
    // A trailing separator on the lesson path does not change the listing.
    EXPECT_EQ(ListLesson(root + "Book/Lesson 001 A/").names, (std::vector<std::string>{"01 One."}));
}

// The mode bits are only enforced against a user who cannot bypass them, so each listing runs
// through RunAsUnprivilegedUser.
TEST(FolderListing, AnUnreadableFolderIsReportedByNameAndKind)
{
    TempFolder folder;
    const std::string book = folder.path().string() + "/Book";
    const std::string lesson = book + "/Lesson 001 A";
    folder.Write("Book/Lesson 001 A/01 One..sau");
    // Whether the listing, as a user the modes apply to, says `expected` ("" for a listing).
    auto listsAs = [&](fs::perms bookMode, fs::perms lessonMode, bool listBook, const std::string& expected) {
        fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        fs::permissions(book, bookMode);
        fs::permissions(lesson, lessonMode);
        const int outcome = RunAsUnprivilegedUser([&] {
            const FolderListing listing = listBook ? ListBook(book) : ListLesson(lesson);
            // An empty expected error also demands at least one name, so a listing that silently
            // finds nothing fails.
            if (listing.error != expected || (expected.empty() && listing.names.empty())) {
                std::fprintf(stderr, "listed %zu, error \"%s\"\n", listing.names.size(), listing.error.c_str());
                return 1;
            }
            return 0;
        });
        fs::permissions(book, fs::perms::owner_all);
        fs::permissions(lesson, fs::perms::owner_all);
        return outcome;
    };
    // open grants every permission, searchOnly lets others enter the book but not read it, and
    // closed grants nothing. A closed book blocks the lesson too, so listing the lesson reports
    // the book.
    const fs::perms open = fs::perms::all;
    const fs::perms searchOnly = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    const fs::perms closed = fs::perms::none;
    EXPECT_EQ(listsAs(open, open, false, ""), 0) << "the fixture is readable";
    EXPECT_EQ(listsAs(open, closed, false, "没有读取课文文件夹的权限: " + lesson), 0);
    EXPECT_EQ(listsAs(closed, open, false, "没有读取课本文件夹的权限: " + book), 0);
    EXPECT_EQ(listsAs(closed, open, true, "没有读取课本文件夹的权限: " + book), 0);
    // A book that may be entered but not listed still opens its lessons by name.
    EXPECT_EQ(listsAs(searchOnly, open, true, "没有读取课本文件夹的权限: " + book), 0);
    EXPECT_EQ(listsAs(searchOnly, open, false, ""), 0);
}

// Only directories whose names begin with "lesson" in any case are kept, dots included, so
// "Lesson.old" and "Lesson 5.5 Review" stay. Files named like lessons and folders such as "Notes"
// are dropped. A missing book gives an empty list.
TEST(LessonFolders, EveryLessonFolderInOrderDotsIncluded)
{
    TempFolder folder;
    for (const char* name :
         {"Lesson 010 Ten", "Lesson 002 Two", "lesson 003 three", "Lesson.old", "Lesson 5.5 Review", "Notes"}) {
        fs::create_directories(folder.path() / name);
    }
    folder.Write("Lesson 004 a file");
    folder.Write("Lesson 001.txt");
    EXPECT_EQ(LessonFolders(folder.path().string()),
              (std::vector<std::string>{"Lesson 002 Two", "lesson 003 three", "Lesson 010 Ten", "Lesson 5.5 Review",
                                        "Lesson.old"}));
    EXPECT_TRUE(LessonFolders((folder.path() / "missing").string()).empty());
}

// Lessons of a hundred, a thousand, ten thousand sentences and more read in the order of their
// numbers, whether the names were padded to one width or not.
TEST(FillLessonList, SentenceNumbersSortByValue)
{
    // For each count, unpadded names 1 to count are created in a shuffled order. FillLessonList
    // and ListLessonTitles must both return them by numeric value; 10001 reaches five digits.
    TempFolder folder;
    for (const int count : {100, 1000, 10001}) {
        const fs::path lesson = folder.path() / "Book" / ("Lesson " + std::to_string(count));
        fs::create_directories(lesson);
        std::vector<int> numbers;
        for (int k = 1; k <= count; ++k) {
            numbers.push_back(k);
        }
        // Unpadded names, created in a shuffled order.
        std::srand(static_cast<unsigned>(count));
        for (std::size_t i = numbers.size(); i > 1; --i) {
            std::swap(numbers[i - 1], numbers[static_cast<std::size_t>(std::rand()) % i]);
        }
        for (const int k : numbers) {
            std::FILE* file = std::fopen((lesson / (std::to_string(k) + " Say it.sau")).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        }
        const std::vector<std::string> listed = FillLessonList(lesson.string());
        LessonTitles titles;
        // ListLessonTitles fills a LessonTitles that must match FillLessonList element by element.
        ListLessonTitles(lesson.string(), titles);
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(count));
        ASSERT_EQ(titles.size(), static_cast<std::size_t>(count));
        for (int k = 1; k <= count; ++k) {
            ASSERT_EQ(SentenceNumber(listed[static_cast<std::size_t>(k - 1)]), k) << count;
            ASSERT_EQ(titles[static_cast<std::size_t>(k - 1)], listed[static_cast<std::size_t>(k - 1)]) << count;
        }
    }
}

// Each pair is checked both ways, so the ordering must be strict, and equal strings compare false.
// Digit runs compare by value anywhere in the name ("999 x" before "1000 x", "x 9" before "x 10").
// At equal value the padded "01 x" comes first, digits sort before letters, and letters ignore
// case.
TEST(LessThanAsListed, NumbersByValueThenAsAWindowsListing)
{
    const struct
    {
        const char* a;
        const char* b;
    } ordered[] = {
        {"100 x", "1000 x"}, {"101 x", "1000 x"}, {"999 x", "1000 x"}, {"9999 x", "10000 x"},
        {"02 x", "10 x"},    {"002 x", "10 x"},   {"05 a", "05 _"},    {"05 Is it", "05 Is it^"},
        {"01 x", "1 x"},     {"abc", "ABD"},      {"1 x", "a"},        {"x 9", "x 10"},
    };
    for (const auto& pair : ordered) {
        EXPECT_TRUE(LessThanAsListed(pair.a, pair.b)) << pair.a << " < " << pair.b;
        EXPECT_FALSE(LessThanAsListed(pair.b, pair.a)) << pair.b << " < " << pair.a;
    }
    EXPECT_FALSE(LessThanAsListed("05 x", "05 x"));
}

TEST(LessThanIgnoringCase, ComparesLikeAWindowsListing)
{
    EXPECT_TRUE(LessThanIgnoringCase("abc", "ABD"));
    // Strings equal apart from case are not less in either direction.
    EXPECT_FALSE(LessThanIgnoringCase("ABC", "abc"));
    // Letters are compared upper-cased, so they sort before '_' and '^'.
    EXPECT_TRUE(LessThanIgnoringCase("05 a", "05 _"));
    EXPECT_TRUE(LessThanIgnoringCase("05 Is it", "05 Is it^"));
}

// Only the first two backslashes divide an item into book, lesson and title; later ones stay in
// the title. The last part is always the title, so "Book\Lesson 001 A" has an empty lesson.
// NativeRelativePath converts only those dividing backslashes.
TEST(ItemPaths, OnlyTheFirstTwoSeparatorsDivide)
{
    struct Case
    {
        const char* item;
        const char* book;
        const char* lesson;
        const char* title;
        const char* native;
    };
    const Case cases[] = {
        {"Book\\Lesson 001 A\\01 Either\\or.", "Book", "Lesson 001 A", "01 Either\\or.",
         "Book/Lesson 001 A/01 Either\\or."},
        {"Book\\Lesson 001 A\\01 Plain.", "Book", "Lesson 001 A", "01 Plain.", "Book/Lesson 001 A/01 Plain."},
        {"Book\\Lesson 001 A", "Book", "", "Lesson 001 A", "Book/Lesson 001 A"},
        {"Book", "", "", "Book", "Book"},
    };
    for (const Case& c : cases) {
        const ItemPathParts parts = SplitItemPath(c.item);
        EXPECT_EQ(parts.book, c.book) << c.item;
        EXPECT_EQ(parts.lesson, c.lesson) << c.item;
        EXPECT_EQ(parts.title, c.title) << c.item;
        EXPECT_EQ(NativeRelativePath(c.item), c.native) << c.item;
    }
    // ItemLessonOf and SentenceId follow the same split, so a backslash inside the title reaches
    // neither the lesson part nor the id.
    EXPECT_EQ(ItemLessonOf("Book\\Lesson 001 A\\01 Either\\or."), "Book\\Lesson 001 A");
    EXPECT_EQ(SentenceId("New Concept English Book 1\\Lesson 003 X\\02 a\\b c"), "New1Lesson003T02");
}

// A backslash is stored in the file name itself here, and the title holding it must map back to
// that same file in text and topic mode alike.
TEST(ItemPaths, ABackslashInASentenceFileNameFindsItsAudioInBothModes)
{
    TempFolder folder;
    const fs::path file = folder.Write("Book/Lesson 001 A/02 Either\\or^.sau");
    const std::string lesson = (folder.path() / "Book" / "Lesson 001 A").string();
    ASSERT_EQ(FillLessonList(lesson), (std::vector<std::string>{"02 Either\\or?"}));
    EXPECT_EQ(SentenceAudioPath(lesson, false, "02 Either\\or?", ""), file.string());
    EXPECT_EQ(SentenceAudioPath(lesson, true, "02 Either\\or?", "Book\\Lesson 001 A\\02 Either\\or?"), file.string());
}

// Names in another encoding are listed decoded and sorted among UTF-8 ones. Paths built from the
// shown names resolve to the on-disk bytes, so audio and note files are still found.
TEST(FileNames, NamesThatAreNotUtf8AreShownDecodedAndOpenedByTheirBytes)
{
    TempFolder folder;
    // A library unpacked from a Windows archive: GBK folder and file names beside UTF-8 ones.
    const std::string gbkLesson = "Lesson 003 " + Gb18030("中文课");
    const std::string gbkTitle = "01 " + Gb18030("你好") + " Hello^";
    const fs::path gbkFile = folder.Write(fs::path("Book") / gbkLesson / (gbkTitle + ".sau"), "gbk");
    const fs::path utf8File = folder.Write(fs::path("Book") / gbkLesson / "02 再见 Bye..sau", "utf8");
    const fs::path noteFile = folder.Write(fs::path("Book") / gbkLesson / "Book Lesson003.txt", "(1)");
    folder.Write("Book/Lesson 004 " + Gb18030("复习") + "/01 Review..sau");

    const std::string book = (folder.path() / "Book").string();
    EXPECT_EQ(LessonFolders(book), (std::vector<std::string>{"Lesson 003 中文课", "Lesson 004 复习"}));
    const std::string lesson = book + "/Lesson 003 中文课";
    const FolderListing titles = ListLesson(lesson);
    ASSERT_TRUE(titles.ok()) << titles.error;
    EXPECT_EQ(titles.names, (std::vector<std::string>{"01 你好 Hello?", "02 再见 Bye."}));

    EXPECT_EQ(SentenceAudioPath(lesson, false, "01 你好 Hello?", ""), gbkFile.string());
    EXPECT_EQ(SentenceAudioPath(lesson, false, "02 再见 Bye.", ""), utf8File.string());
    EXPECT_EQ(SentenceAudioPath(lesson, true, "", "Book\\Lesson 003 中文课\\01 你好 Hello?"), gbkFile.string());
    EXPECT_EQ(NoteFileOf(lesson), noteFile.string());
    // When no file exists for a name, FileSystemPath maps only the existing folders to their bytes
    // and leaves the new name as given.
    EXPECT_EQ(FileSystemPath(book + "/Lesson 003 中文课/99 新.sau"),
              (folder.path() / "Book" / gbkLesson / "99 新.sau").string())
        << "a name that does not exist yet keeps its shown form";

    // Bytes that no code page decodes still show, and still find their file.
    const fs::path odd = folder.Write(fs::path("Book") / "Lesson 005 Odd" / "01 \xff\xfe.sau", "odd");
    // Whatever title is shown for the undecodable name, it must lead back to the same file.
    const std::vector<std::string> oddTitles = FillLessonList(book + "/Lesson 005 Odd");
    ASSERT_EQ(oddTitles.size(), 1u);
    EXPECT_EQ(SentenceAudioPath(book + "/Lesson 005 Odd", false, oddTitles[0], ""), odd.string());
}

} // namespace
