// SPDX-License-Identifier: GPL-3.0-or-later
// Turning cues into sentences: ordering, clipping and skipping, file names, silence trimming.
#include <cmath>

#include <gtest/gtest.h>

#include "import/CuePlan.h"
#include "import/SentenceFileNames.h"
#include "import/SilenceTrim.h"
#include "import/TimedText.h"
#include "library/Library.h"

using namespace lectoria::import;

namespace {

// An end of -1 is used for LRC cues, whose lines carry only a start.
Cue MakeCue(std::int64_t start, std::int64_t end, std::vector<std::string> lines)
{
    return Cue{start, end, std::move(lines)};
}

// Cues are given out of order, and the plan comes back sorted by start. Each cue's second line
// becomes the sentence's note.
TEST(CuePlan, LrcCuesRunToTheNextCueAndTheLastToTheEnd)
{
    TimedText lrc;
    lrc.cues = {MakeCue(5000, -1, {"Second."}), MakeCue(1000, -1, {"First.", "第一句。"}),
                MakeCue(9000, -1, {""}),        MakeCue(9500, -1, {"♪ ♪"}),
                MakeCue(12000, -1, {"Last."}),  MakeCue(30000, -1, {"After the end."})};
    // Trace with duration 20000: "First." 1000–5000, "Second." 5000–9000, empty cue at 9000
    // skipped, "♪ ♪" at 9500 skipped as not English. "Last." runs 12000–20000, and the cue at
    // 30000 lies past the end.
    const CuePlan plan = PlanCues(lrc, 20000);
    ASSERT_EQ(plan.sentences.size(), 3u);
    EXPECT_EQ(plan.sentences[0].text, "First.");
    EXPECT_EQ(plan.sentences[0].note, "第一句。");
    EXPECT_EQ(plan.sentences[0].startMs, 1000);
    EXPECT_EQ(plan.sentences[0].endMs, 5000);
    // The empty line marks where "Second." stops.
    EXPECT_EQ(plan.sentences[1].endMs, 9000);
    EXPECT_EQ(plan.sentences[2].startMs, 12000);
    EXPECT_EQ(plan.sentences[2].endMs, 20000);
    // Skipped cues are listed in time order, one per cue that gave no sentence.
    ASSERT_EQ(plan.skipped.size(), 3u);
    EXPECT_EQ(plan.skipped[0].reason, SkipReason::Empty);
    EXPECT_EQ(plan.skipped[1].reason, SkipReason::NotEnglish);
    EXPECT_EQ(plan.skipped[1].text, "♪ ♪");
    EXPECT_EQ(plan.skipped[2].reason, SkipReason::PastEnd);

    // Before the audio is decoded the last cue has no known end.
    EXPECT_EQ(PlanCues(lrc, -1).sentences.back().endMs, -1);
}

// Each end is cut at the next kept sentence's start, and the last is cut at the duration. Trace:
// "One." 0–4000 becomes 0–3000, "Four." 7000–9900 becomes 7000–9800, and "Five." 9800–12000
// becomes 9800–10000. "Two." keeps 6000 because "Three." starts later, at 6500, so the gap stays.
TEST(CuePlan, OverlappingCuesAreClippedAtTheNextStart)
{
    TimedText srt;
    srt.format = TimedTextFormat::Srt;
    srt.cues = {MakeCue(0, 4000, {"One."}),      MakeCue(3000, 6000, {"Two."}),  MakeCue(3000, 3050, {"Tiny."}),
                MakeCue(6500, 8000, {"Three."}), MakeCue(7000, 9900, {"Four."}), MakeCue(9800, 12000, {"Five."})};
    const CuePlan plan = PlanCues(srt, 10000);
    std::vector<std::pair<std::int64_t, std::int64_t>> times;
    for (const PlannedSentence& sentence : plan.sentences) {
        times.emplace_back(sentence.startMs, sentence.endMs);
    }
    EXPECT_EQ(times, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                         {0, 3000}, {3000, 6000}, {6500, 7000}, {7000, 9800}, {9800, 10000}}));
    // "Two." and "Tiny." start together; "Tiny." ends before it could hold a sentence.
    ASSERT_EQ(plan.skipped.size(), 1u);
    EXPECT_EQ(plan.skipped[0].text, "Tiny.");
    EXPECT_EQ(plan.skipped[0].reason, SkipReason::NoLength);
}

// Every cue of a timed text becomes a sentence or a skipped cue with its reason: nothing is
// left out unsaid, whatever its time or the languages of its lines.
TEST(CuePlan, ACueWhoseTimeCannotBeUsedIsSkippedWithItsReason)
{
    // Each badTimes pair holds the start as it was read, and the skip's text. A second field out
    // of range still gives its value, as "[00:75.00]" gives 75000.
    const struct
    {
        const char* name;
        const char* text;
        std::vector<std::string> kept;
        std::vector<std::pair<std::int64_t, std::string>> badTimes; // start as read, text shown
    } cases[] = {
        {"lrc", "[ti:Title]\n[length: 03:20]\n[00:01.00]Good morning. 早上好。\n[-00:02.00]Too early 太早了\n"
                "[00:75.00]No such second 没有这一秒\n[1234567890:00.00]Far away 很远\n[00:03.00]Fine. 好。\n",
         {"Good morning.", "Fine."},
         {{-2000, "[-00:02.00] Too early 太早了"}, {75000, "[00:75.00] No such second 没有这一秒"},
          {123456789000, "[1234567890:00.00] Far away 很远"}}},
        {"srt",
         "1\n00:00:01,000 --> 00:00:02,000\nGood morning.\n早上好。\n\n"
         "2\n-00:00:02,000 --> 00:00:03,000\nToo early\n太早了\n\n"
         "3\n00:00:99,000 --> 00:01:00,000\nNo such second 没有这一秒\n\n"
         "4\n00:00:04,000 --> 00:0x:05,000\nGarbled end\n\n"
         "5\n00:00:05,000 --> 00:00:06,000\nFine.\n",
         {"Good morning.", "Fine."},
         {{-2000, "-00:00:02,000 --> 00:00:03,000 Too early 太早了"},
          {99000, "00:00:99,000 --> 00:01:00,000 No such second 没有这一秒"},
          {4000, "00:00:04,000 --> 00:0x:05,000 Garbled end"}}},
        {"vtt",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nGood morning.\n\n-00:02.000 --> 00:03.000\nToo early 太早了\n\n"
         "00:05.000 --> 00:06.000\nFine.\n",
         {"Good morning.", "Fine."},
         {{-2000, "-00:02.000 --> 00:03.000 Too early 太早了"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name's extension tells which format to parse. Header tags such as "[ti:Title]"
        // and the "WEBVTT" line give neither sentence nor skip.
        const TimedText timed = ParseTimedText(c.text, std::string("cues.") + c.name);
        // The kept and skipped lists must match with a known duration of 60 s and with an unknown
        // one (-1). So a bad time is judged apart from the audio's length.
        for (const std::int64_t duration : {std::int64_t{60000}, std::int64_t{-1}}) {
            const CuePlan plan = PlanCues(timed, duration);
            std::vector<std::string> kept;
            for (const PlannedSentence& sentence : plan.sentences) {
                kept.push_back(sentence.text);
            }
            EXPECT_EQ(kept, c.kept);
            std::vector<std::pair<std::int64_t, std::string>> bad;
            for (const SkippedCue& skipped : plan.skipped) {
                // A skipped cue's text joins its timing and its lines with single spaces. So
                // "[-00:02.00]Too early 太早了" shows as "[-00:02.00] Too early 太早了", and SRT's two
                // lines share one line.
                EXPECT_EQ(skipped.reason, SkipReason::BadTime) << skipped.text;
                bad.emplace_back(skipped.startMs, skipped.text);
            }
            EXPECT_EQ(bad, c.badTimes);
        }
    }
}

// One sentence gets a two-digit number. '?' stays in the title. A double quote becomes a single
// one, ':', '/', '|' and '\' become '-', '<' and '>' become parentheses, and '*' and '^' go. Tabs,
// control characters and doubled blanks end as single spaces, trailing blanks are trimmed, and
// accented letters stay.
TEST(FileNames, UnsafeCharactersQuestionMarksAndLength)
{
    struct Case
    {
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"Is it far?", "01 Is it far?"},
        {"He said \"no\" at 10:30 / 11:00.", "01 He said 'no' at 10-30 - 11-00."},
        {"a<b>c|d\\e*f^g", "01 a(b)c-d-efg"},
        {"tab\there\x01 and  blanks ", "01 tab here and blanks"},
        {"Café au lait.", "01 Café au lait."},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> titles = SentenceTitles({c.text});
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0], c.title) << c.text;
    }
    // In the file name '?' becomes '^' and ".sau" is added, and FileNameToTitle turns '^' back
    // into '?'. That is why a title never keeps a '^' of its own.
    EXPECT_EQ(SentenceFileName("02 Yes? Can I help you?"), "02 Yes^ Can I help you^.sau");
    EXPECT_EQ(lectoria::library::FileNameToTitle("02 Yes^ Can I help you^"), "02 Yes? Can I help you?");

    // Long sentences are cut at a character boundary; the numbers keep cut names apart.
    const std::string longText = std::string(300, 'a') + "中文";
    const std::string longChinese = std::string(250, 'b') + "中中中中中中";
    // Each name lands within 3 bytes of the limit, the size of one UTF-8 CJK character. The tail
    // check shows the cut falls after a whole "中" or within the ASCII run.
    const std::vector<std::string> titles = SentenceTitles({longText, longText, longChinese});
    for (const std::string& title : titles) {
        EXPECT_LE(SentenceFileName(title).size(), kMaxFileNameBytes);
        EXPECT_GE(SentenceFileName(title).size(), kMaxFileNameBytes - 3);
        const std::string tail = title.substr(title.size() - 3);
        EXPECT_TRUE(tail == "中" || tail.find_first_not_of("ab") == std::string::npos) << title;
    }
    // The two identical long texts differ only by their number prefix.
    EXPECT_NE(titles[0], titles[1]);
}

// Nine sentences still get width 2 ("09"), and 120 need width 3. Each title must sort before the
// next ignoring case, and SentenceNumber must read back i + 1.
TEST(FileNames, NumbersSortInReadingOrder)
{
    const std::vector<std::string> nine(9, "Hi.");
    EXPECT_EQ(SentenceTitles(nine).back(), "09 Hi.");
    const std::vector<std::string> many(120, "Hi.");
    const std::vector<std::string> titles = SentenceTitles(many);
    EXPECT_EQ(titles.front(), "001 Hi.");
    EXPECT_EQ(titles.back(), "120 Hi.");
    for (std::size_t i = 1; i < titles.size(); ++i) {
        EXPECT_TRUE(lectoria::library::LessThanIgnoringCase(titles[i - 1], titles[i])) << titles[i];
        EXPECT_EQ(lectoria::library::SentenceNumber(titles[i]), static_cast<int>(i + 1));
    }
}

// The width is the digit count of the sentence count, but at least 2. So 99 gives "01", 100 gives
// "001" and 10001 gives "00001", keeping every list in sorting order.
TEST(FileNames, NumbersArePaddedToTheWidthTheLessonNeeds)
{
    const struct
    {
        std::size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {99, "01 Hi.", "99 Hi."},       {100, "001 Hi.", "100 Hi."},       {999, "001 Hi.", "999 Hi."},
        {1000, "0001 Hi.", "1000 Hi."}, {10001, "00001 Hi.", "10001 Hi."},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> titles = SentenceTitles(std::vector<std::string>(c.count, "Hi."));
        ASSERT_EQ(titles.size(), c.count);
        EXPECT_EQ(titles.front(), c.first);
        EXPECT_EQ(titles.back(), c.last);
        for (std::size_t i = 1; i < titles.size(); ++i) {
            ASSERT_TRUE(lectoria::library::LessThanIgnoringCase(titles[i - 1], titles[i])) << titles[i];
        }
    }
}

// In folder names '.' is dropped, ':' becomes '-' and the trailing '?' goes. NextLessonNumber
// gives one past the highest lesson number, 012 giving "013", as three digits, and "001" for no
// folders.
TEST(FileNames, LessonFoldersAndNextNumber)
{
    EXPECT_EQ(LessonFolderName("004", "Mr. Li's day: part 2?"), "Lesson 004 Mr Li's day- part 2");
    EXPECT_EQ(NextLessonNumber({}), "001");
    EXPECT_EQ(NextLessonNumber({"Lesson 001 A", "lesson 012 B", "Lesson 05 C", "Lessons", "Lesson 9"}), "013");
    EXPECT_EQ(SafeNamePart("My Book.", true), "My Book");
    EXPECT_EQ(SafeNamePart("New Concept English Book 1", true), "New Concept English Book 1");
}

std::vector<std::int16_t> Tone(std::vector<std::int16_t> samples, std::size_t from, std::size_t to, double amplitude)
{
    for (std::size_t i = from; i < to; ++i) {
        samples[i] = static_cast<std::int16_t>(amplitude * std::sin(static_cast<double>(i) * 0.3));
    }
    return samples;
}

// At 16000 Hz the 2400-sample margin is 150 ms, and the 160-sample tolerance is 10 ms. In the
// centred case, sound at 16000–32000 should give about 13600–34400.
TEST(SilenceTrim, KeepsAMarginAroundTheSoundAndNeverCutsIntoIt)
{
    constexpr int rate = 16000;
    struct Case
    {
        const char* name;
        std::size_t length, soundFrom, soundTo;
        double noise;
        std::size_t first, end;
    };
    const Case cases[] = {
        // 1 s of silence, 1 s of sound, 1 s of silence: 150 ms of silence stays on each side.
        {"centred", 48000, 16000, 32000, 0, 16000 - 2400, 32000 + 2400},
        // Sound right at the start and end leaves nothing to trim.
        {"full", 16000, 0, 16000, 0, 0, 16000},
        // Less silence than the margin: all of it stays.
        {"short gaps", 20000, 1000, 19000, 0, 0, 20000},
        // Steady hum far below the speech counts as silence.
        {"hum", 48000, 16000, 32000, 150, 16000 - 2400, 32000 + 2400},
        // No sound at all: kept whole rather than emptied.
        {"silent", 8000, 0, 0, 0, 0, 8000},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples(c.length, 0);
        // The hum covers the whole buffer first, and the loud tone then overwrites its own
        // stretch. In the silent case from equals to, so no tone is written.
        if (c.noise > 0) {
            samples = Tone(samples, 0, c.length, c.noise);
        }
        samples = Tone(samples, c.soundFrom, c.soundTo, 8000);
        const SampleRange range = TrimSilence(samples.data(), samples.size(), rate);
        // The trim may never start after the sound or end before it, whatever the tolerance
        // allows.
        EXPECT_LE(range.first, c.soundFrom) << c.name;
        EXPECT_GE(range.end, c.soundTo) << c.name;
        EXPECT_NEAR(static_cast<double>(range.first), static_cast<double>(c.first), 160.0) << c.name;
        EXPECT_NEAR(static_cast<double>(range.end), static_cast<double>(c.end), 160.0) << c.name;
    }
}

} // namespace
