// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons imported from a spoken recording with its timed text, and from text through speech.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "Cli.h"
#include "Gb18030.h"
#include "ImportTesting.h"
#include "ScopedVariable.h"
#include "import/SilenceTrim.h"
#include "import/TimedText.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "library/WordTimings.h"
#include "notes/LessonNotes.h"

using namespace lectoria;
using namespace lectoria::test;
namespace fs = std::filesystem;

namespace {

// The byte encodings in which the tests write timed text, as files from different sources would
// arrive.
enum class Encoding
{
    Utf8,
    Utf8Bom,
    Utf16Bom,
    Gb18030,
};

std::string Encode(const std::string& utf8, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8;
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + utf8;
    case Encoding::Gb18030:
        return Gb18030(utf8.c_str());
    // Writes the text as little-endian UTF-16 code units after an FF FE mark, low byte first. For
    // example, 早 (U+65E9) becomes the bytes E9 65. Characters outside the BMP arrive as two
    // surrogate units and are written the same way.
    case Encoding::Utf16Bom: {
        const std::u16string text = QString::fromStdString(utf8).toStdU16String();
        std::string bytes = "\xFF\xFE";
        for (const char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }
    }
    // Reached only by a value that matches no case.
    return utf8;
}

// A cue starts this long before its sentence's audio and (SRT, WebVTT) ends this long after it,
// inside the silence between sentences.
constexpr std::int64_t kCuePadMs = 300;

std::int64_t CueStart(const SpokenSentence& sentence)
{
    // Integer division drops the last digit, so the cue matches a time LRC can write. For example,
    // placedStartMs 1234 gives 934, then 930.
    return (sentence.placedStartMs - kCuePadMs) / 10 * 10; // LRC keeps hundredths
}

// Writes the fixture's four cues in one format. LRC gives each line only a start tag and, when
// bilingual, repeats that tag on the note line. SRT and WebVTT write numbered blocks with start
// and end times, the text, the optional note, and a blank line.
std::string TimedTextOf(import::TimedTextFormat format, bool bilingual)
{
    std::string text = format == import::TimedTextFormat::WebVtt ? "WEBVTT\n\n"
                       : format == import::TimedTextFormat::Lrc  ? "[ti:Fixture]\n[ar:espeak-ng]\n"
                                                                 : "";
    int index = 1;
    for (const SpokenSentence& sentence : Media().recording.sentences) {
        const std::string note = bilingual ? sentence.note + "\n" : std::string();
        if (format == import::TimedTextFormat::Lrc) {
            const std::string tag = "[" + LrcTime(CueStart(sentence)) + "]";
            text += tag + sentence.text + "\n" + (bilingual ? tag + sentence.note + "\n" : "");
            continue;
        }
        // SRT writes a comma before the milliseconds and WebVTT writes a dot. The rest of the
        // clock time is the same.
        const char separator = format == import::TimedTextFormat::Srt ? ',' : '.';
        text += std::to_string(index++) + "\n" + ClockTime(CueStart(sentence), separator) + " --> " +
                ClockTime(sentence.placedEndMs + kCuePadMs, separator) + "\n" + sentence.text + "\n" + note + "\n";
    }
    return text;
}

// The lesson list the fixture lesson must show: a two-digit number, then the sentence text.
const std::vector<std::string> kTitles = {
    "01 Good morning.",
    "02 Could you tell me the way to the old harbour, please?",
    "03 I like tea.",
    "04 The museum opens at nine and closes at half past five.",
};

// The audio from `fromMs` to `toMs`.
lectoria::import::PcmAudio Slice(const lectoria::import::PcmAudio& audio, std::int64_t fromMs, std::int64_t toMs)
{
    // IndexOf turns each millisecond bound into a sample index. The slice keeps the source's
    // sample rate, so times within it start again from zero.
    lectoria::import::PcmAudio part;
    part.sampleRate = audio.sampleRate;
    part.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(audio.IndexOf(fromMs)),
                        audio.samples.begin() + static_cast<std::ptrdiff_t>(audio.IndexOf(toMs)));
    return part;
}

// Decodes a sentence file the way the player gets it: unscrambled, then through GStreamer.
lectoria::import::PcmAudio DecodePiece(const fs::path& sau, const fs::path& scratch)
{
    // Every call writes the same scratch file, so each decoded piece replaces the one before.
    const fs::path mp3 = scratch / "piece.mp3";
    EXPECT_TRUE(library::ScrambleFile(sau.string(), mp3.string()).ok());
    platform::GstAudioDecoder decoder;
    lectoria::import::PcmAudio audio;
    EXPECT_TRUE(decoder.Decode(mp3.string(), audio, nullptr).ok()) << sau;
    return audio;
} // namespace

// Checks the pieces of an imported fixture lesson against where each sentence was spoken.
void CheckPieces(const import::ImportResult& result, bool timedEnds, const fs::path& scratch)
{
    // Each sentence's expected start is its cue, or 150 ms before its sound, whichever is later.
    // Its end is the cue end or 150 ms after the sound, whichever is earlier. LRC gives no end
    // times, so there a piece may run to the next cue's start, and the last one to the end of the
    // recording.
    const std::vector<SpokenSentence>& spoken = Media().recording.sentences;
    ASSERT_EQ(result.sentences.size(), spoken.size());
    for (std::size_t i = 0; i < spoken.size(); ++i) {
        const import::ImportedSentence& piece = result.sentences[i];
        SCOPED_TRACE(piece.title);
        const std::int64_t cueStart = CueStart(spoken[i]);
        const std::int64_t cueEnd = timedEnds               ? spoken[i].placedEndMs + kCuePadMs
                                    : i + 1 < spoken.size() ? CueStart(spoken[i + 1])
                                                            : Media().recording.audio.DurationMs();
        // Trimmed to about 150 ms of silence around the sound, never past the cue.
        EXPECT_NEAR(piece.startMs, std::max(cueStart, spoken[i].soundStartMs - 150), 50);
        EXPECT_NEAR(piece.endMs, std::min(cueEnd, spoken[i].soundEndMs + 150), 50);
        EXPECT_GE(piece.startMs, cueStart);
        EXPECT_LE(piece.endMs, cueEnd);

        const import::PcmAudio audio = DecodePiece(fs::path(result.lessonPath) / piece.fileName, scratch);
        // MP3 adds at most about a frame of encoder delay and padding.
        EXPECT_GE(audio.DurationMs(), piece.endMs - piece.startMs - 5);
        EXPECT_LE(audio.DurationMs(), piece.endMs - piece.startMs + 110);
        // Its own sentence: sound as long as that sentence's, framed by the kept silence.
        const auto [soundStart, soundEnd] = SoundExtentMs(audio);
        ASSERT_GE(soundStart, 0);
        // A piece holding the wrong sentence would show a sound length off by far more than 60 ms,
        // because the fixture sentences differ clearly in length.
        EXPECT_NEAR(soundEnd - soundStart, spoken[i].soundEndMs - spoken[i].soundStartMs, 60);
        EXPECT_NEAR(soundStart, spoken[i].soundStartMs - piece.startMs, 60);
        // About 150 ms of silence is kept before the sound. The accepted range of 90 to 230 ms
        // allows for the trim and MP3 delay.
        EXPECT_GE(soundStart, 90);
        EXPECT_LE(soundStart, 230);
    }
}

// A single import case: its source audio, cue format, byte encoding and whether notes are
// included.
struct Row
{
    const char* name;
    // The audio is a function rather than a path, so the fixture media is only built when a row
    // runs.
    const fs::path& (*audio)();
    lectoria::import::TimedTextFormat format;
    Encoding encoding;
    bool bilingual;
};

const fs::path& Wav()
{
    return Media().wav;
}
const fs::path& Mp3()
{
    return Media().mp3;
}
const fs::path& Flac()
{
    return Media().flac;
}
const fs::path& Mkv()
{
    return Media().mkv;
}

TEST(ImportLessons, RecordingsWithTimedTextBecomeLessons)
{
    const Row rows[] = {
        {"mp3 lrc utf8", Mp3, import::TimedTextFormat::Lrc, Encoding::Utf8, false},
        {"mp3 lrc gb18030 bilingual", Mp3, import::TimedTextFormat::Lrc, Encoding::Gb18030, true},
        {"wav srt utf8-bom bilingual", Wav, import::TimedTextFormat::Srt, Encoding::Utf8Bom, true},
        {"flac vtt utf8", Flac, import::TimedTextFormat::WebVtt, Encoding::Utf8, false},
        {"mp3 srt gb18030 bilingual", Mp3, import::TimedTextFormat::Srt, Encoding::Gb18030, true},
        {"wav vtt utf16 bilingual", Wav, import::TimedTextFormat::WebVtt, Encoding::Utf16Bom, true},
        {"mkv video srt utf8", Mkv, import::TimedTextFormat::Srt, Encoding::Utf8, false},
    };
    TempFolder folder;
    RealMedia media;
    int rowNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own library root, so every import is lesson 001 of a new book.
        const fs::path root = folder.path() / ("library" + std::to_string(++rowNumber));
        fs::create_directories(root);
        const char* extension = row.format == import::TimedTextFormat::Lrc   ? "lrc"
                                : row.format == import::TimedTextFormat::Srt ? "srt"
                                                                             : "vtt";
        const fs::path timed = folder.Write(std::string("cues") + std::to_string(rowNumber) + "." + extension,
                                            Encode(TimedTextOf(row.format, row.bilingual), row.encoding));
        lectoria::import::ImportRequest request;
        request.libraryRoot = root.string();
        request.book = "My Lessons";
        request.title = "At the harbour";
        request.audioPath = row.audio().string();
        request.timedTextPath = timed.string();
        std::vector<std::pair<int, int>> progress;
        const import::ImportResult result = import::ImportLesson(
            request, media.services(), [&progress](int done, int total) { progress.emplace_back(done, total); });
        ASSERT_TRUE(result.ok()) << import::ImportErrorMessage(result);

        const fs::path lesson = root / "My Lessons" / "Lesson 001 At the harbour";
        EXPECT_EQ(result.lessonPath, lesson.string());
        EXPECT_EQ(library::FillLessonList(lesson.string()), kTitles);
        // The '?' in the sentence is stored as '^' in the file name, while the title keeps the
        // '?'.
        EXPECT_TRUE(fs::exists(lesson / "02 Could you tell me the way to the old harbour, please^.sau"));
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(lesson)) {
            ++files;
        }
        // The lesson folder holds the four sentence files and the note file, nothing else.
        EXPECT_EQ(files, kTitles.size() + 1); // the sentence files and the note file, nothing else
        // The snapshot of the book counts the lesson folder itself as well as the entries inside
        // it.
        EXPECT_EQ(Snapshot(root / "My Lessons").size(), files + 1);

        const notes::LessonNotes lessonNotes(lesson.string());
        ASSERT_EQ(lessonNotes.state(), notes::LessonNotes::State::Loaded);
        for (std::size_t i = 0; i < kTitles.size(); ++i) {
            const int k = static_cast<int>(i + 1);
            // Without notes, each line still carries its numbered prefix with nothing after it.
            EXPECT_EQ(lessonNotes.NoteLine(k),
                      notes::NotePrefix(k) + (row.bilingual ? FixtureSentences()[i].second : std::string()));
        }
        // One line per sentence, each ended by CR LF.
        const std::string noteBytes = ReadBytes(lessonNotes.noteFile());
        std::size_t lineEnds = 0;
        for (std::size_t at = noteBytes.find("\r\n"); at != std::string::npos; at = noteBytes.find("\r\n", at + 2)) {
            ++lineEnds;
        }
        EXPECT_EQ(lineEnds, kTitles.size());
        // The last progress report must be 5 of 5, so the import reports every step up to the end.
        EXPECT_EQ(progress.back(), std::make_pair(5, 5));

        // Only SRT and WebVTT give end times, so only those rows check ends against the cue end.
        CheckPieces(result, row.format != import::TimedTextFormat::Lrc, folder.path());
    }
}

TEST(ImportLessons, TextIsSpokenSentenceBySentence)
{
    TempFolder folder;
    RealMedia media;
    // Abbreviations such as Mr., U.S., Dr. and e.g., and the decimal 3.5, must not split a
    // sentence. The Chinese line becomes the note of the sentence before it, and the double quotes
    // come out as single quotes in the title.
    const fs::path text = folder.Write(
        "story.txt", Gb18030("Mr. Brown lives in the U.S. with his dog. He is 3.5 metres tall!\n"
                             "布朗先生住在美国。\n\n"
                             "\"Is that true?\" asked Dr. Lee (a friend, e.g. from school). Nobody knows.\n"));
    lectoria::import::ImportRequest request;
    request.libraryRoot = folder.path().string();
    request.book = "New Concept English Book 1";
    request.title = "Tall tales";
    request.source = import::ImportRequest::Source::Text;
    request.textPath = text.string();
    request.voice = "en-gb";
    request.wordsPerMinute = 170;
    // An existing lesson 007 in the book means the import must choose number 008.
    folder.Write("New Concept English Book 1/Lesson 007 Older/01 Hi.sau");

    const import::ImportResult result = import::ImportLesson(request, media.services());
    ASSERT_TRUE(result.ok()) << import::ImportErrorMessage(result);
    const fs::path lesson = folder.path() / "New Concept English Book 1" / "Lesson 008 Tall tales";
    EXPECT_EQ(result.lessonPath, lesson.string());
    EXPECT_EQ(library::FillLessonList(lesson.string()),
              (std::vector<std::string>{"01 Mr. Brown lives in the U.S. with his dog.", "02 He is 3.5 metres tall!",
                                        "03 'Is that true?' asked Dr. Lee (a friend, e.g. from school).",
                                        "04 Nobody knows."}));
    const notes::LessonNotes lessonNotes(lesson.string());
    EXPECT_EQ(lessonNotes.NoteLine(2), "(2)布朗先生住在美国。");
    // Sentence 3 has no Chinese line after it, so its note holds only the prefix.
    EXPECT_EQ(lessonNotes.NoteLine(3), "(3)");

    std::int64_t previousEnd = 0;
    for (const import::ImportedSentence& sentence : result.sentences) {
        SCOPED_TRACE(sentence.title);
        // Spoken text leaves no gaps: the first piece starts at 0 and each piece starts where the
        // one before ended.
        EXPECT_EQ(sentence.startMs, previousEnd);
        previousEnd = sentence.endMs;
        const import::PcmAudio audio = DecodePiece(lesson / sentence.fileName, folder.path());
        const auto [soundStart, soundEnd] = SoundExtentMs(audio);
        EXPECT_GE(soundEnd - soundStart, 500);
        EXPECT_LE(soundStart, 230);
        EXPECT_NEAR(audio.DurationMs(), sentence.endMs - sentence.startMs, 110);
    }
}

// A lesson spoken by a Flite voice keeps when each word of each sentence sounds; the times fit
// the sentence files as the player hears them: in order, inside the piece, the first where its
// sound starts, the last where it ends, and sound all through each word. espeak-ng tells no
// times, and its lessons read as before without them.
TEST(ImportLessons, TextSpokenByFliteKeepsEachWordsTimes)
{
    TempFolder folder;
    std::string text;
    for (const auto& [sentence, note] : FixtureSentences()) {
        text += sentence + "\n" + note + "\n";
    }
    const fs::path source = folder.Write("story.txt", text);
    // Each voice imports the same text into the same book, so the lessons are numbered in turn.
    // The title takes the part of the voice name after the colon.
    for (const char* voice : {"flite:rms", "flite:slt", "flite:kal16", "flite:awb", "espeak:en-us"}) {
        SCOPED_TRACE(voice);
        RealMedia media;
        import::ImportRequest request;
        request.libraryRoot = folder.path().string();
        request.book = "Voices";
        request.title = std::string("Said by ") + (std::string(voice).substr(std::string(voice).find(':') + 1));
        request.source = import::ImportRequest::Source::Text;
        request.textPath = source.string();
        request.voice = voice;
        const import::ImportResult result = import::ImportLesson(request, media.services());
        ASSERT_TRUE(result.ok()) << import::ImportErrorMessage(result);
        const auto timings = library::LoadWordTimings(result.lessonPath);
        // An espeak-ng lesson must have neither timings nor a timings file.
        if (std::string(voice).rfind("espeak:", 0) == 0) {
            EXPECT_TRUE(timings.empty());
            EXPECT_FALSE(fs::exists(fs::path(result.lessonPath) / std::string(library::kWordTimingsFileName)));
            continue;
        }
        ASSERT_EQ(timings.size(), result.sentences.size());
        for (const import::ImportedSentence& sentence : result.sentences) {
            SCOPED_TRACE(sentence.title);
            const std::vector<library::WordTime>& words = timings.at(sentence.fileName);
            // One timing is expected per word that SentenceWords finds in the title.
            EXPECT_EQ(words.size(), library::SentenceWords(sentence.title).size());
            const import::PcmAudio audio = DecodePiece(fs::path(result.lessonPath) / sentence.fileName, folder.path());
            const auto [soundStart, soundEnd] = SoundExtentMs(audio);
            // The voice's segments begin with a stop's silent closure or end on a fading fricative,
            // which a loudness threshold does not count: a tenth of a second either way.
            EXPECT_NEAR(words.front().startMs, soundStart, 120);
            EXPECT_NEAR(words.back().endMs, soundEnd, 120);
            for (const library::WordTime& word : words) {
                EXPECT_LE(word.endMs, audio.DurationMs()) << word.word;
                const auto [wordSoundStart, wordSoundEnd] =
                    SoundExtentMs(Slice(audio, word.startMs, word.endMs), 600);
                EXPECT_GE(wordSoundStart, 0) << word.word << " is silent over its time";
                // A word's time must not be silent, and its sound must fill more than a third of
                // its span.
                EXPECT_GT(wordSoundEnd - wordSoundStart, (word.endMs - word.startMs) / 3) << word.word;
            }
        }
    }
}

// The command-line contract: the lesson path, then number, start, end and file name per sentence.
TEST(ImportLessons, CommandLinePrintsTheLessonAndItsSentences)
{
    TempFolder folder;
    const fs::path timed =
        folder.Write("cues.lrc", Encode(TimedTextOf(import::TimedTextFormat::Lrc, true), Encoding::Gb18030));
    fs::create_directories(folder.path() / "lib");
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli({"import", "--root", (folder.path() / "lib").string(), "--book", "Own book",
                                    "--title", "From the shell", "--audio", Mp3().string(), "--timed", timed.string()},
                                   in, out, err);
    ASSERT_EQ(status, 0) << err.str();
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, (folder.path() / "lib" / "Own book" / "Lesson 001 From the shell").string());
    for (std::size_t i = 0; i < kTitles.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        int number = 0;
        long long start = 0;
        long long end = 0;
        char name[300] = {};
        // Each sentence line holds a number, a start and an end, separated by tabs, then the file
        // name up to the end of the line. The name is limited to 299 bytes so it fits the buffer.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d\t%lld\t%lld\t%299[^\n]", &number, &start, &end, name), 4) << line;
        EXPECT_EQ(number, static_cast<int>(i + 1));
        EXPECT_LT(start, end);
        EXPECT_EQ(std::string(name), library::TitleToFileName(kTitles[i]) + ".sau");
    }
    // Standard output holds the lesson path and one line per sentence, nothing more.
    EXPECT_FALSE(std::getline(lines, line));
}

// A book folder named in GBK bytes, as libraries unpacked from Windows archives have them: the
// name comes from the command line as bytes and the lesson, its audio and its notes go into that
// very folder, also when a character's second byte is '\' or '|'.
TEST(ImportLessons, ABookNamedInGbkBytesGetsTheLesson)
{
    TempFolder folder;
    const fs::path text = folder.Write("story.txt", Gb18030("Good morning.\n早上好。\n"));
    fs::create_directories(folder.path() / "lib");
    // The second name contains a character whose second GBK byte is '\' or '|'. Such a byte must
    // not be taken as a path separator or split marker.
    for (const char* book : {"新概念英语", "億萬英語"}) {
        const std::string raw = Gb18030(book);
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunCli({"import", "--root", (folder.path() / "lib").string(), "--book", raw, "--title",
                                        "Morning", "--text", text.string()},
                                       in, out, err);
        ASSERT_EQ(status, 0) << book << ": " << err.str();
        const fs::path lesson = folder.path() / "lib" / raw / "Lesson 001 Morning";
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')), lesson.string()) << book;
        EXPECT_EQ(library::FillLessonList(lesson.string()), (std::vector<std::string>{"01 Good morning."})) << book;
        EXPECT_EQ(notes::LessonNotes(lesson.string()).NoteLine(1), "(1)早上好。") << book;
        // The note file's name starts with the book's raw bytes, like the note file in an existing
        // lesson.
        EXPECT_TRUE(fs::exists(lesson / (raw + " Lesson001.txt"))) << book;
    }
}

// Without --root the lesson goes into the learner's own library, the one the window opens; when
// that library is not there yet, nothing is made and the message says where it was looked for.
TEST(ImportLessons, WithoutARootTheLearnersOwnLibraryGetsTheLesson)
{
    TempFolder folder;
    const fs::path text = folder.Write("story.txt", std::string("Good evening.\n"));
    const ScopedVariable dataHome("XDG_DATA_HOME", (folder.path() / "data").string());
    const fs::path own = folder.path() / "data" / "Lectoria" / "library";
    const std::vector<std::string> args = {"import", "--book", "Own book", "--title", "Evening", "--text",
                                           text.string()};
    {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        // With no library in the data folder, the run fails with status 1. The message names the
        // path it looked in, and it must not create that path.
        EXPECT_EQ(cli::RunCli(args, in, out, err), 1);
        EXPECT_NE(err.str().find("cannot read library root '" + own.string() + "'"), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(folder.path() / "data"));
    }
    // Once the learner's library exists, the same command line succeeds and puts the lesson there.
    fs::create_directories(own);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::RunCli(args, in, out, err), 0) << err.str();
    const fs::path lesson = own / "Own book" / "Lesson 001 Evening";
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), lesson.string());
    EXPECT_EQ(library::FillLessonList(lesson.string()), (std::vector<std::string>{"01 Good evening."}));
}

} // namespace
