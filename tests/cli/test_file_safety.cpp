// SPDX-License-Identifier: GPL-3.0-or-later
// The program against hostile files: outputs that are FIFOs or devices, inputs that never end or
// never open, imports run side by side or cut short by signals, lessons of ten thousand sentences.
// Most cases run the built lectoria-cli as a real process, so that its signals, its blocking and
// its memory are the real ones.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CliRunning.h"
#include "TempFolder.h"
#include "import/LessonBuilder.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "notes/LessonNotes.h"
#include "practice/WavFile.h"

using namespace lectoria;
using lectoria::test::ChildProcess;
using lectoria::test::Cli;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = LECTORIA_CLI_PROGRAM;

/// Names in a folder, sorted.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

/// The hidden staging folders of a book.
std::vector<std::string> StagingFolders(const fs::path& book)
{
    std::vector<std::string> staging;
    for (const std::string& name : Names(book)) {
        if (name.rfind(".import-", 0) == 0) {
            staging.push_back(name);
        }
    }
    return staging;
}

/// Non-regular files a test can make: FIFOs always, a device node (a copy of /dev/null's) as root.
struct Nodes
{
    fs::path fifo;
    fs::path device; ///< empty when not root
};

Nodes MakeNodes(const fs::path& folder)
{
    Nodes nodes;
    nodes.fifo = folder / "pipe";
    EXPECT_EQ(::mkfifo(nodes.fifo.c_str(), 0600), 0);
    if (::geteuid() == 0) {
        nodes.device = folder / "null-device";
        EXPECT_EQ(::mknod(nodes.device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    return nodes;
}

fs::file_type TypeOf(const fs::path& path)
{
    return fs::symlink_status(path).type();
}

// scramble into a FIFO, a device, a folder or a link to one of them: refused with the reason, and
// the node stays what it was (as root, a rename would have put a regular file in its place).
TEST(OutputFiles, ScrambleRefusesAnOutputThatIsNoRegularFile)
{
    TempFolder folder;
    const fs::path in = folder.Write("in.sau", "abc");
    const Nodes nodes = MakeNodes(folder.path());
    fs::create_directory(folder.path() / "folder");
    fs::create_symlink(nodes.fifo, folder.path() / "link-to-pipe");
    struct Case
    {
        fs::path out;
        const char* says;
    };
    std::vector<Case> cases = {
        {nodes.fifo, "FIFO"},
        {folder.path() / "link-to-pipe", "FIFO"},
        {folder.path() / "folder", "folder"},
    };
    if (!nodes.device.empty()) {
        cases.push_back({nodes.device, "device"});
    }
    for (const Case& c : cases) {
        const fs::file_type before = TypeOf(c.out);
        const std::set<std::string> names = Names(folder.path());
        const test::CliRun run = Cli({"scramble", in.string(), c.out.string()});
        EXPECT_EQ(run.status, cli::kUsageError) << c.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.out.string()), std::string::npos) << run.err;
        EXPECT_EQ(TypeOf(c.out), before) << c.out;
        EXPECT_EQ(Names(folder.path()), names) << "a temporary file was left";
    }
    if (nodes.device.empty()) {
        GTEST_SKIP() << "device nodes need root; FIFOs were checked";
    }
}

// Inputs that are no regular file, run as the real program: a FIFO without a writer would block it
// for good, /dev/zero and /dev/urandom never end. Each is refused at once, nothing is written and no
// temporary file is left.
TEST(InputFiles, ScrambleAndImportRefuseFifosDevicesAndFoldersAtOnce)
{
    TempFolder folder;
    const Nodes nodes = MakeNodes(folder.path());
    fs::create_symlink("/dev/zero", folder.path() / "zero.txt");
    fs::create_symlink("/dev/urandom", folder.path() / "random.txt");
    fs::create_directory(folder.path() / "folder.txt");
    fs::create_directories(folder.path() / "library");
    fs::create_directories(folder.path() / "logs");
    const struct
    {
        const char* name;
        const char* says;
    } inputs[] = {
        {"pipe", "FIFO"},
        {"zero.txt", "device"},
        {"random.txt", "device"},
        {"folder.txt", "folder"},
    };
    for (const auto& input : inputs) {
        const std::string in = (folder.path() / input.name).string();
        const std::string out = (folder.path() / "out.sau").string();
        const std::vector<std::vector<std::string>> commands = {
            {"scramble", in, out},
            {"stretch", in, (folder.path() / "out.wav").string(), "--speed", "0.7"},
            {"import", "--root", (folder.path() / "library").string(), "--book", "Book", "--title", "T", "--text", in},
            {"import", "--root", (folder.path() / "library").string(), "--book", "Book", "--title", "T", "--audio", in,
             "--timed", in},
        };
        for (const std::vector<std::string>& command : commands) {
            const std::set<std::string> names = Names(folder.path());
            ChildProcess child(kProgram, command, (folder.path() / "logs" / "run").string());
            const ChildProcess::End end = child.Wait(30);
            ASSERT_FALSE(end.timedOut) << command[0] << " " << input.name << " blocked";
            EXPECT_EQ(end.signal, 0) << command[0] << " " << input.name << ": " << end.err;
            EXPECT_NE(end.exitCode, 0) << command[0] << " " << input.name;
            EXPECT_NE(end.err.find(input.says), std::string::npos) << command[0] << ": " << end.err;
            EXPECT_NE(end.err.find(in), std::string::npos) << end.err;
            EXPECT_EQ(Names(folder.path()), names) << command[0] << " " << input.name;
            EXPECT_TRUE(Names(folder.path() / "library").empty()) << command[0] << " " << input.name;
        }
    }
}

// A text far larger than any lesson is refused before it is read whole.
TEST(InputFiles, AnImportTextPastTheSizeLimitIsRefused)
{
    TempFolder folder;
    const fs::path text = folder.Write("book.txt", "Hello there.\n");
    fs::resize_file(text, 64u << 20);
    const test::CliRun run =
        Cli({"import", "--root", folder.path().string(), "--book", "Book", "--title", "T", "--text", text.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("larger"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder.path() / "Book"));
}

/// A big sparse input, so that scramble is still busy when a signal comes.
fs::path SparseInput(const TempFolder& folder)
{
    const fs::path in = folder.Write("big.mp3", "x");
    fs::resize_file(in, 4ull << 30);
    return in;
}

// scramble cut short by a signal: its temporary file goes with it, OUT is untouched, and the
// process ends by that signal.
TEST(TemporaryFiles, ASignalledScrambleLeavesNoTemporaryFile)
{
    TempFolder folder;
    const fs::path in = SparseInput(folder);
    const fs::path out = folder.Write("out.sau", "old");
    fs::create_directories(folder.path() / "logs");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::set<std::string> names = Names(folder.path());
        ChildProcess child(kProgram, {"scramble", in.string(), out.string()},
                           (folder.path() / "logs" / "run").string());
        ASSERT_TRUE(ChildProcess::WaitFor([&] { return Names(folder.path()).size() > names.size(); }, 30))
            << "no temporary file appeared";
        child.Signal(signal);
        const ChildProcess::End end = child.Wait(30);
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.signal, signal) << end.err;
        EXPECT_EQ(Names(folder.path()), names) << "signal " << signal;
        EXPECT_EQ(ReadBytes(out), "old");
    }
}

// A scramble killed outright cannot clean up; the next one writing into that folder (to the same
// OUT or another) removes what it left, and never a file it did not make.
TEST(TemporaryFiles, TheNextScrambleRemovesWhatAKilledOneLeft)
{
    TempFolder folder;
    const fs::path in = SparseInput(folder);
    const fs::path out = folder.path() / "out.sau";
    folder.Write(".out.sau.mine", "the user's");
    folder.Write("out.sau.XXXXXX", "the user's");
    folder.Write(".out.sau.lectoria-12x.abcdef", "the user's");
    folder.Write(".lectoria-1.abcdef", "the user's");
    fs::create_directories(folder.path() / "logs");
    const std::set<std::string> names = Names(folder.path());
    {
        ChildProcess child(kProgram, {"scramble", in.string(), out.string()},
                           (folder.path() / "logs" / "run").string());
        ASSERT_TRUE(ChildProcess::WaitFor([&] { return Names(folder.path()).size() > names.size(); }, 30));
        child.Signal(SIGKILL);
        EXPECT_EQ(child.Wait(30).signal, SIGKILL);
    }
    ASSERT_GT(Names(folder.path()).size(), names.size()) << "the killed scramble left nothing to clean";
    const fs::path small = folder.Write("small.mp3", "abc");
    const test::CliRun run = Cli({"scramble", small.string(), (folder.path() / "other.sau").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> expected = names;
    expected.insert({"other.sau", "small.mp3"});
    EXPECT_EQ(Names(folder.path()), expected);
}

/// The files of the system's temporary folder that a stretch by process `pid` made.
std::vector<std::string> StretchTemporaries(pid_t pid)
{
    std::vector<std::string> found;
    const std::string start = "lectoria-stretch-" + std::to_string(pid) + "-";
    for (const std::string& name : Names(fs::temp_directory_path())) {
        if (name.rfind(start, 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// stretch cut short by a signal: the unscrambled copy of the sentence and the output's temporary
// file both go, OUT is not made, and the process ends by that signal.
TEST(TemporaryFiles, ASignalledStretchLeavesNoTemporaryFile)
{
    TempFolder folder;
    fs::create_directories(folder.path() / "logs");
    import::PcmAudio tone;
    tone.sampleRate = 16000;
    tone.samples.resize(static_cast<std::size_t>(tone.sampleRate) * 120);
    for (std::size_t i = 0; i < tone.samples.size(); ++i) {
        tone.samples[i] = static_cast<std::int16_t>(((i * (3 + i / 16000 % 5)) / 16) % 2 == 0 ? 5000 : -5000);
    }
    const QByteArray wav = practice::WavBytes(tone);
    const fs::path sentence = folder.path() / "01 Long.sau";
    ASSERT_TRUE(library::WriteScrambledFile(std::string(wav.constData(), static_cast<std::size_t>(wav.size())),
                                            sentence.string())
                    .ok());
    const fs::path out = folder.path() / "slow.wav";
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::set<std::string> names = Names(folder.path());
        ChildProcess child(kProgram, {"stretch", sentence.string(), out.string(), "--speed", "0.7"},
                           (folder.path() / "logs" / "run").string());
        ASSERT_TRUE(ChildProcess::WaitFor(
            [&] { return Names(folder.path()).size() > names.size() && !StretchTemporaries(child.pid()).empty(); }, 60))
            << "the stretch made no temporary files";
        child.Signal(signal);
        const ChildProcess::End end = child.Wait(60);
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.signal, signal) << end.err;
        EXPECT_EQ(Names(folder.path()), names) << "signal " << signal;
        EXPECT_TRUE(StretchTemporaries(child.pid()).empty()) << "signal " << signal;
    }
}

/// Text of `count` short English sentences.
std::string Sentences(int count)
{
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += "This is sentence number " + std::to_string(k) + ".\n";
    }
    return text;
}

std::vector<std::string> ImportArgs(const fs::path& root, const fs::path& text, const std::string& title)
{
    return {"import", "--root", root.string(), "--book", "Book", "--title", title, "--text", text.string()};
}

// An import interrupted or terminated winds down, removes its staging folder (and the book folder
// it made), and ends by the signal.
TEST(TemporaryFiles, ASignalledImportLeavesNothingBehind)
{
    TempFolder folder;
    const fs::path root = folder.path() / "library";
    fs::create_directories(root / "Book" / "Lesson 001 Kept");
    folder.Write("library/Book/Lesson 001 Kept/01 Hello.sau", "old");
    const fs::path text = folder.Write("long.txt", Sentences(400));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::set<std::string> before = Names(root / "Book");
        ChildProcess child(kProgram, ImportArgs(root, text, "Long"), (folder.path() / "run").string());
        ASSERT_TRUE(ChildProcess::WaitFor([&] { return !StagingFolders(root / "Book").empty(); }, 60))
            << "the import made no staging folder";
        child.Signal(signal);
        const ChildProcess::End end = child.Wait(60);
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.signal, signal) << end.err;
        EXPECT_EQ(Names(root / "Book"), before) << "signal " << signal;
    }
}

// An import killed outright (or a window killed mid-import) leaves its staging folder; the next
// import into that book removes it. A staging folder of a running import stays.
TEST(TemporaryFiles, TheNextImportRemovesWhatAKilledImportLeft)
{
    TempFolder folder;
    const fs::path root = folder.path() / "library";
    fs::create_directories(root);
    const fs::path text = folder.Write("long.txt", Sentences(400));
    {
        ChildProcess child(kProgram, ImportArgs(root, text, "Long"), (folder.path() / "run").string());
        ASSERT_TRUE(ChildProcess::WaitFor([&] { return !StagingFolders(root / "Book").empty(); }, 60));
        ChildProcess::WaitFor([&] { return Names(root / "Book" / StagingFolders(root / "Book").front()).size() > 2; },
                              30);
        child.Signal(SIGKILL);
        EXPECT_EQ(child.Wait(30).signal, SIGKILL);
    }
    ASSERT_EQ(StagingFolders(root / "Book").size(), 1u);
    // Another import still at work.
    const std::string running = ".import-" + std::to_string(::getpid()) + "-abcdef";
    fs::create_directories(root / "Book" / running);
    const fs::path shortText = folder.Write("short.txt", "Good morning.\n");
    const test::CliRun run = Cli(ImportArgs(root, shortText, "Short"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StagingFolders(root / "Book"), std::vector<std::string>{running});
}

// Six imports into one book at once, each a real process: each lesson gets a number of its own.
TEST(ConcurrentImports, SixImportsIntoOneBookTakeSixNumbers)
{
    TempFolder folder;
    const fs::path root = folder.path() / "library";
    fs::create_directories(root);
    const fs::path text = folder.Write("short.txt", "Good morning.\nHow are you?\n");
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < 6; ++i) {
        children.push_back(std::make_unique<ChildProcess>(kProgram,
                                                          ImportArgs(root, text, "Part " + std::string(1, 'A' + i)),
                                                          (folder.path() / ("run" + std::to_string(i))).string()));
    }
    for (auto& child : children) {
        const ChildProcess::End end = child->Wait(180);
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.exitCode, 0) << end.err;
    }
    const std::vector<std::string> lessons = library::LessonFolders((root / "Book").string());
    std::set<std::string> numbers;
    for (const std::string& lesson : lessons) {
        numbers.insert(library::LessonNumberOf(lesson));
        const std::string number = library::LessonNumberOf(lesson);
        EXPECT_TRUE(fs::exists(root / "Book" / lesson / ("Book Lesson" + number + ".txt"))) << lesson;
        EXPECT_EQ(library::FillLessonList((root / "Book" / lesson).string()).size(), 2u) << lesson;
    }
    EXPECT_EQ(lessons.size(), 6u);
    EXPECT_EQ(numbers, (std::set<std::string>{"001", "002", "003", "004", "005", "006"}));
    EXPECT_TRUE(StagingFolders(root / "Book").empty());
}

// Lessons of a hundred, a thousand and ten thousand sentences list and search in the order of their
// sentence numbers, padded or not.
TEST(SentenceOrder, ListAndSearchFollowTheSentenceNumbers)
{
    TempFolder folder;
    const fs::path root = folder.path() / "library";
    const struct
    {
        const char* lesson;
        int count;
        int width;
    } lessons[] = {{"Lesson 001 Hundred", 100, 0}, {"Lesson 002 Thousand", 1000, 3}, {"Lesson 003 Many", 10001, 4}};
    std::string expectedSearch;
    for (const auto& lesson : lessons) {
        const fs::path dir = root / "Book" / lesson.lesson;
        fs::create_directories(dir);
        std::string expectedList;
        for (int k = lesson.count; k >= 1; --k) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d", lesson.width, k);
            std::ofstream(dir / (std::string(number) + " Say it.sau"));
        }
        for (int k = 1; k <= lesson.count; ++k) {
            char number[16];
            std::snprintf(number, sizeof number, "%0*d", lesson.width, k);
            expectedList += std::string(number) + " Say it\n";
            expectedSearch += std::string("Book\\") + lesson.lesson + "\\" + number + " Say it\n";
        }
        const test::CliRun listed = Cli({"lesson", dir.string()});
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_TRUE(listed.out == expectedList) << lesson.lesson << ": " << listed.out.substr(0, 300);
    }
    const test::CliRun found = Cli({"search", "--root", root.string(), "--books", "Book"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(found.out == expectedSearch) << found.out.substr(0, 400);
}

/// Decodes any file into a steady tone of `seconds`.
class ToneDecoder : public import::IAudioDecoder
{
public:
    explicit ToneDecoder(int seconds) : m_seconds(seconds) {}
    import::MediaStatus Decode(const std::string&, import::PcmAudio& out, const std::atomic<bool>*) override {
        out.sampleRate = 8000;
    out.samples.resize(static_cast<std::size_t>(m_seconds) * 8000);
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        out.samples[i] = static_cast<std::int16_t>((i / 8) % 2 == 0 ? 6000 : -6000);
    }
    return {};
}

private : int m_seconds;
}; // namespace

/// Encodes nothing but counts what it was given.
class CountingEncoder : public import::IMp3Encoder
{
public:
    import::MediaStatus Encode(const std::int16_t*, std::size_t, int, std::string& mp3) override { ++calls;
    mp3 = "mp3";
    return {};
} int calls = 0;
}
;

class NoSpeech : public import::ISpeechSynthesizer
{
public:
    import::MediaStatus SelectVoice(const std::string&, int) override { return {};
} import::MediaStatus Speak(const std::string&, import::PcmAudio&) override
{
    return {"no speech here"};
}
}
;

std::string Lrc(int count, int noteAt)
{
    std::string text;
    for (int k = 1; k <= count; ++k) {
        const int ms = (k - 1) * 300;
        char time[32];
        std::snprintf(time, sizeof time, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
        text += std::string(time) + "Say it " + std::to_string(k) + ".";
        text += k == noteAt ? " 说吧。\n" : "\n";
    }
    return text;
}

// Ten thousand and one cues make a lesson whose sentences list in order; notes are kept for the
// first 9,999, and a note further on is refused before any sentence is encoded.
TEST(SentenceOrder, TenThousandAndOneCuesImport)
{
    TempFolder folder;
    const fs::path root = folder.path() / "library";
    fs::create_directories(root);
    ToneDecoder decoder(3001);
    NoSpeech speech;
    import::ImportRequest request;
    request.libraryRoot = root.string();
    request.book = "Book";
    request.title = "Many";
    request.source = import::ImportRequest::Source::AudioWithTimedText;
    request.audioPath = folder.Write("long.wav", "RIFF").string();

    request.timedTextPath = folder.Write("note-late.lrc", Lrc(10001, 10000)).string();
    CountingEncoder refused;
    const import::ImportResult late = import::ImportLesson(request, {&decoder, &refused, &speech});
    EXPECT_FALSE(late.ok());
    EXPECT_NE(late.reason.find("10000"), std::string::npos) << late.reason;
    EXPECT_EQ(refused.calls, 0);
    EXPECT_TRUE(Names(root).empty() || Names(root / "Book").empty());

    request.timedTextPath = folder.Write("cues.lrc", Lrc(10001, 3)).string();
    CountingEncoder encoder;
    const import::ImportResult result = import::ImportLesson(request, {&decoder, &encoder, &speech});
    ASSERT_TRUE(result.ok()) << import::ImportErrorMessage(result);
    ASSERT_EQ(result.sentences.size(), 10001u);
    const std::vector<std::string> titles = library::FillLessonList(result.lessonPath);
    ASSERT_EQ(titles.size(), 10001u);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        ASSERT_EQ(library::SentenceNumber(titles[i]), static_cast<int>(i + 1)) << titles[i];
    }
    EXPECT_EQ(titles.front(), "00001 Say it 1.");
    const notes::LessonNotes notes(result.lessonPath);
    ASSERT_EQ(notes.state(), notes::LessonNotes::State::Loaded);
    EXPECT_EQ(notes.NoteText(3), "说吧。");
    EXPECT_EQ(notes.NoteLine(notes::kMaxNoteLine), "(9999)");
}

} // namespace
