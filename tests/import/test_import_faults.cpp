// SPDX-License-Identifier: GPL-3.0-or-later
// Every failing import leaves the library exactly as it was and says which file failed and why.
#include <csignal>
#include <sstream>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "Cli.h"
#include "ImportTesting.h"
#include "ScopedVariable.h"
#include "library/Library.h"

using namespace lectoria;
using namespace lectoria::test;
namespace fs = std::filesystem;

namespace {

// Builds an LRC text with one line per fixture sentence, each stamped 300 ms before the point
// where that sentence was placed in the recording. The cues therefore fall in the silence before
// each sentence and match the fixture MP3, so an unchanged request imports without error.
std::string GoodLrc()
{
    std::string text;
    for (const SpokenSentence& sentence : Media().recording.sentences) {
        text += "[" + LrcTime(sentence.placedStartMs - 300) + "]" + sentence.text + "\n";
    }
    return text;
}

// A library holding one lesson, and the request that would add a second to its book.
struct Library
{
    // The folder's own files, such as the cue file, sit outside `root`. Snapshots of `root`
    // therefore see only what the import itself touches.
    TempFolder folder;
    fs::path root = folder.path() / "library";
    lectoria::import::ImportRequest request;

    Library()
    {
        // An existing lesson 001 with a sound file and a note file. A plain import into this book
        // becomes lesson 002, and asking for number 001 collides with it.
        folder.Write("library/My Lessons/Lesson 001 First/01 Hello.sau", "old sound");
        folder.Write("library/My Lessons/Lesson 001 First/My Lessons Lesson001.txt", "(1)old note\r\n");
        // A good request: the fixture MP3 with matching LRC cues, added to the existing book. Each
        // row below spoils exactly one part of it.
        request.libraryRoot = root.string();
        request.book = "My Lessons";
        request.title = "Second";
        request.audioPath = Media().mp3.string();
        request.timedTextPath = folder.Write("cues.lrc", GoodLrc()).string();
    }
};

TEST(ImportFaults, EachFaultLeavesTheLibraryUnchanged)
{
    struct Row
    {
        const char* name;
        void (*arrange)(Library&);
        lectoria::import::ImportError error;
        const char* named; ///< what the message must name
    };
    // Each row gives a name for the trace, a change to the good request, the error it must cause,
    // and a piece of text the English message must contain. The folder row matches only the
    // temporary folder's name prefix, because the full path differs on each run.
    const Row rows[] = {
        {"missing audio", [](Library& l) { l.request.audioPath = (l.folder.path() / "gone.mp3").string(); },
         lectoria::import::ImportError::AudioUndecodable, "gone.mp3"},
        {"undecodable audio",
         [](Library& l) { l.request.audioPath = l.folder.Write("fake.mp3", "this is not sound\n").string(); },
         lectoria::import::ImportError::AudioUndecodable, "fake.mp3"},
        {"audio is a folder", [](Library& l) { l.request.audioPath = l.folder.path().string(); },
         lectoria::import::ImportError::AudioUndecodable, "lectoria-test-"},
        {"timed text missing", [](Library& l) { l.request.timedTextPath = (l.folder.path() / "none.srt").string(); },
         lectoria::import::ImportError::SourceUnreadable, "none.srt"},
        {"timed text without cues",
         [](Library& l) { l.request.timedTextPath = l.folder.Write("plain.lrc", "[ti:Nothing]\nno times\n").string(); },
         lectoria::import::ImportError::NoSentences, "plain.lrc"},
        {"timed text in an unknown encoding",
         [](Library& l) {
             // The byte 0xE9 alone is not valid UTF-8, and the file has no BOM, so it fits none of
             // the encodings the import reads.
             l.request.timedTextPath =
                 l.folder.Write("latin.srt", "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n").string();
         },
         lectoria::import::ImportError::SourceUnreadable, "latin.srt"},
        {"every cue after the end",
         [](Library& l) { l.request.timedTextPath = l.folder.Write("late.lrc", "[59:00.00]Too late.\n").string(); },
         lectoria::import::ImportError::NoSentences, "late.lrc"},
        {"only Chinese cues",
         [](Library& l) {
             // Cues that hold only Chinese give no English sentences, so nothing is left to become
             // a piece.
             l.request.timedTextPath = l.folder.Write("zh.lrc", "[00:01.00]你好。\n[00:03.00]再见。\n").string();
         },
         lectoria::import::ImportError::NoSentences, "zh.lrc"},
        {"lesson number taken", [](Library& l) { l.request.lessonNumber = "001"; }, import::ImportError::LessonExists,
         "Lesson 001"},
        {"unknown voice",
         [](Library& l) {
             // Switching to a text source makes the voice matter. Speaking with a voice that does
             // not exist must fail before anything is written.
             l.request.source = import::ImportRequest::Source::Text;
             l.request.text = "Hello there.";
             l.request.voice = "no-such-voice";
         },
         lectoria::import::ImportError::SpeechFailed, "no-such-voice"},
        {"text without English",
         [](Library& l) {
             l.request.source = import::ImportRequest::Source::Text;
             l.request.textPath = l.folder.Write("zh.txt", "只有中文。\n").string();
         },
         lectoria::import::ImportError::NoSentences, "zh.txt"},
        {"new book, missing audio",
         [](Library& l) {
             // The new book folder does not exist yet, so this row also checks that a failed
             // import creates no empty book folder.
             l.request.book = "Brand New";
             l.request.audioPath = "/nonexistent/x.mp3";
         },
         lectoria::import::ImportError::AudioUndecodable, "x.mp3"},
        {"book name with a slash", [](Library& l) { l.request.book = "a/b"; }, import::ImportError::BadRequest, "a/b"},
    };
    // The real decoder, encoder and voices are built once and shared by all rows. Each row still
    // gets its own fresh library.
    RealMedia media;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Library library;
        row.arrange(library);
        // The snapshot is taken after `arrange` has run, because `arrange` may write files into
        // the folder. Only the import's own effects on `root` are then compared.
        const auto before = Snapshot(library.root);
        const import::ImportResult result = import::ImportLesson(library.request, media.services());
        EXPECT_EQ(result.error, row.error) << import::ImportErrorMessage(result);
        EXPECT_NE(import::ImportErrorMessage(result).find(row.named), std::string::npos)
            << import::ImportErrorMessage(result);
        // A Chinese message must exist for every fault, and the English one must name the
        // offending file or value.
        EXPECT_FALSE(import::ImportErrorMessageZh(result).empty());
        EXPECT_EQ(Snapshot(library.root), before);
    }
}

TEST(ImportFaults, AFullDiskLeavesNothingBehind)
{
    RealMedia media;
    // The disk fills both while writing into an existing book and while creating a new book. In
    // the second case the new book folder must vanish too.
    for (const bool newBook : {false, true}) {
        Library library;
        if (newBook) {
            library.request.book = "Another Book";
        }
        const auto before = Snapshot(library.root);
        // A file-size limit fails writes the way a full disk does, with EFBIG instead of a signal.
        lectoria::test::FileSizeLimit limit(6000);
        // If the limit could not be set, the import would succeed, so the test stops here instead
        // of checking a false result.
        ASSERT_TRUE(limit.active());
        const import::ImportResult result = import::ImportLesson(library.request, media.services());
        // The limit is lifted right after the import, so the later snapshot and the cleanup of the
        // folder run without it.
        limit.Lift();

        EXPECT_EQ(result.error, import::ImportError::WriteFailed) << import::ImportErrorMessage(result);
        // The message names the lesson folder being made. That is number 002 in the book that
        // already holds 001, and number 001 in a brand-new book.
        EXPECT_NE(import::ImportErrorMessage(result).find(newBook ? "Another Book/Lesson 001 Second"
                                                                  : "My Lessons/Lesson 002 Second"),
                  std::string::npos)
            << import::ImportErrorMessage(result);
        EXPECT_NE(import::ImportErrorMessage(result).find("too large"), std::string::npos)
            << import::ImportErrorMessage(result);
        EXPECT_EQ(Snapshot(library.root), before);
    }
}

TEST(ImportFaults, AnUnwritableLibraryIsReportedAndLeftAlone)
{
    Library library;
    const auto before = Snapshot(library.root);
    const fs::path book = library.root / "My Lessons";
    bool mounted = false;
    // Root ignores permission bits, so for root the book is made read-only by mounting instead of
    // by chmod.
    if (::geteuid() == 0) {
        // Permissions do not stop root: the book becomes a read-only file system instead.
        const fs::path copy = library.folder.path() / "copy";
        // Mounting tmpfs over the book hides its contents. They are copied aside first and copied
        // back onto the new mount, so the book looks the same as before.
        fs::copy(book, copy, fs::copy_options::recursive);
        mounted = ::mount("tmpfs", book.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted) {
            GTEST_SKIP() << "cannot mount a read-only file system here";
        }
        fs::copy(copy, book, fs::copy_options::recursive);
        fs::remove_all(copy);
        // The tmpfs is remounted read-only only after the copy, because copying the lesson back
        // needs it writable.
        ASSERT_EQ(::mount(nullptr, book.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        fs::permissions(book, fs::perms::owner_read | fs::perms::owner_exec);
    }
    RealMedia media;
    const import::ImportResult result = import::ImportLesson(library.request, media.services());
    // The snapshot must be taken while the mount is still in place. Unmounting would drop anything
    // written to the tmpfs and show the untouched folder underneath.
    const auto after = Snapshot(library.root);
    if (mounted) {
        ::umount(book.c_str());
    } else {
        // Full owner rights are restored so the temporary folder can be deleted afterwards.
        fs::permissions(book, fs::perms::owner_all);
    }
    EXPECT_EQ(result.error, import::ImportError::WriteFailed);
    EXPECT_NE(import::ImportErrorMessage(result).find("My Lessons"), std::string::npos)
        << import::ImportErrorMessage(result);
    EXPECT_EQ(after, before);
}

TEST(ImportFaults, CancellingLeavesNothing)
{
    Library library;
    // A new book is used so a cancelled run must also take back the book folder it created.
    library.request.book = "Cancelled Book";
    const auto before = Snapshot(library.root);
    RealMedia media;
    std::atomic<bool> cancel{false};
    // The progress callback raises the shared flag once three steps are done. The import reads it
    // through the pointer and must stop partway and undo everything.
    const import::ImportResult result = import::ImportLesson(
        library.request, media.services(), [&cancel](int done, int) { cancel = done >= 3; }, &cancel);
    EXPECT_EQ(result.error, import::ImportError::Cancelled);
    EXPECT_EQ(Snapshot(library.root), before);
}

TEST(ImportFaults, CommandLineExitCodes)
{
    Library library;
    // XDG_DATA_HOME points to a folder that does not exist, so no learner library is found when
    // `--root` is missing.
    const ScopedVariable dataHome("XDG_DATA_HOME", (library.root / "no-data").string());
    const std::string root = library.root.string();
    const std::string mp3 = Media().mp3.string();
    const std::string lrc = library.request.timedTextPath;
    struct Row
    {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 marks a malformed command line, such as a missing or clashing option or a bad
    // value. Status 1 marks a well-formed command whose import fails, such as a missing root or
    // audio file or a speed too slow to use. `--text` and `--audio` with `--timed` are the two
    // sources, and exactly one must be given.
    const Row rows[] = {
        // Without --root the learner's own library is meant, and here there is none.
        {{"import", "--book", "B", "--title", "T", "--text", lrc}, 1, "--root"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "--voice", "flite:nobody"},
         2,
         "the voices are: flite:rms, flite:slt"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "--voice", "nobody"},
         2,
         "the voices are: flite:rms"},
        {{"import", "--root", root, "--title", "T", "--text", lrc}, 2, "--book"},
        {{"import", "--root", root, "--book", "B", "--text", lrc}, 2, "--title"},
        {{"import", "--root", root, "--book", "B", "--title", "T"}, 2, "either"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--audio", mp3}, 2, "either"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--audio", mp3, "--timed", lrc, "--text", lrc},
         2,
         "either"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--audio", mp3, "--timed", lrc, "--wpm", "150"},
         2,
         "--text only"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "--wpm", "fast"}, 2, "--wpm"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "--speed", "1"}, 2, "--speed"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "extra"}, 2, "extra"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--text", lrc, "--wpm", "20"},
         1,
         "words per minute"},
        {{"import", "--root", root, "--book", "B", "--title", "T", "--audio", "/no/such.mp3", "--timed", lrc},
         1,
         "/no/such.mp3"},
        {{"import", "--root", root + "/missing", "--book", "B", "--title", "T", "--text", lrc}, 1, "missing"},
    };
    const auto before = Snapshot(library.root);
    for (const Row& row : rows) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        // Input, output and error are in-memory streams, so each row's printed text can be checked
        // without a process.
        EXPECT_EQ(cli::RunCli(row.args, in, out, err), row.status) << err.str();
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
        // A failing command prints only to the error stream. The lesson listing goes to standard
        // output only on success.
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
    // One snapshot covers every row, because none of them may change the library.
    EXPECT_EQ(Snapshot(library.root), before);
}

} // namespace
