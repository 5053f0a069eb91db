// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's word-timings file: the words a title is split into, the file's text both ways, and
// which timings a lesson still trusts once its files have changed.
#include "library/WordTimings.h"

#include "import/SpokenTimings.h"
#include "reading/WordLight.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"

using namespace lectoria::library;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

TEST(WordTimingsTest, ATitleSplitsIntoItsWordsAsWritten)
{
    const struct
    {
        const char* title;
        std::vector<std::string> words;
    } cases[] = {
        {"01 Good morning, Ming.", {"Good", "morning", "Ming"}},
        {"02 Don't shout! It's only five o'clock?", {"Don't", "shout", "It's", "only", "five", "o'clock"}},
        {"03 \"Yes,\" she said -- 'well-known' students'.", {"Yes", "she", "said", "well-known", "students"}},
        {"04 It costs $5.50 (not 6).", {"It", "costs", "5.50", "not", "6"}},
        {"05 \xE2\x80\x9CHello\xE2\x80\x9D\xE2\x80\xA6 world\xEF\xBC\x81", {"Hello", "world"}},
        {"06   spaced    out  ", {"spaced", "out"}},
        {"07", {}},
        {"08 ... --- !!!", {}},
        // A byte that starts no UTF-8 sequence is kept as part of its word, not lost.
        {"09 caf\xE9 bar", {"caf\xE9", "bar"}},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(SentenceWords(one.title), one.words) << one.title;
    }
}

TEST(WordTimingsTest, TheFileTextReadsBackAsWritten)
{
    const std::vector<SentenceTimings> sentences = {
        {"01 Good morning.sau", 5225, {{"Good", 52, 318}, {"morning", 318, 790}}},
        {"02 Is it yours^.sau", 4100, {{"Is", 0, 120}, {"it", 120, 200}, {"yours", 200, 610}}},
    };
    const std::string text = FormatWordTimings(sentences);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Lectoria word timings 1");
    EXPECT_NE(text.find("01 Good morning.sau\t5225\tGood\t52\t318\n"), std::string::npos) << text;
    EXPECT_EQ(ParseWordTimings(text), sentences);

    // A name that would break the line format is left out instead of corrupting the file.
    const std::string withTab = FormatWordTimings({{"01 Bad\tname.sau", 1, {{"Bad", 0, 1}}}});
    EXPECT_EQ(ParseWordTimings(withTab), std::vector<SentenceTimings>{});
}

TEST(WordTimingsTest, DamagedFilesAreNotTimings)
{
    const std::string header = "Lectoria word timings 1\n";
    const char* const damaged[] = {
        "",
        "Lectoria word timings 2\n",
        "01 Good.sau\t10\tGood\t0\t5\n",
        "Lectoria word timings 1\n01 Good.sau\t10\tGood\t0\n",
        "Lectoria word timings 1\n01 Good.sau\t10\tGood\t0\t5\textra\n",
        "Lectoria word timings 1\n01 Good.sau\tten\tGood\t0\t5\n",
        "Lectoria word timings 1\n01 Good.sau\t10\tGood\t-3\t5\n",
        "Lectoria word timings 1\n01 Good.sau\t10\tGood\t0\t5x\n",
        "Lectoria word timings 1\n01 Good.sau\t10\t\t0\t5\n",
        // One file's words apart, or with two sizes.
        "Lectoria word timings 1\n01 A.sau\t10\tA\t0\t5\n02 B.sau\t9\tB\t0\t5\n01 A.sau\t10\tA\t5\t9\n",
        "Lectoria word timings 1\n01 A b.sau\t10\tA\t0\t5\n01 A b.sau\t11\tb\t5\t9\n",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(ParseWordTimings(text).has_value()) << text;
    }
    // Line ends written on Windows, and blank lines, are no damage.
    EXPECT_EQ(ParseWordTimings(header + "\r\n01 A.sau\t10\tA\t0\t5\r\n"),
              (std::vector<SentenceTimings>{{"01 A.sau", 10, {{"A", 0, 5}}}}));
}

TEST(WordTimingsTest, TimingsFitTheirTitleOnlyInOrder)
{
    const std::vector<WordTime> good = {{"Is", 0, 120}, {"it", 120, 200}, {"yours", 200, 610}};
    EXPECT_TRUE(TimingsFitTitle(good, "02 Is it yours?"));
    EXPECT_FALSE(TimingsFitTitle(good, "02 Is it mine?"));
    EXPECT_FALSE(TimingsFitTitle(good, "02 Is it yours, then?"));
    EXPECT_FALSE(TimingsFitTitle({}, "02"));
    auto backwards = good;
    backwards[2].startMs = 100;
    EXPECT_FALSE(TimingsFitTitle(backwards, "02 Is it yours?"));
    auto inverted = good;
    inverted[1].endMs = 110;
    EXPECT_FALSE(TimingsFitTitle(inverted, "02 Is it yours?"));
}

TEST(WordTimingsTest, ALessonKeepsOnlyTheTimingsThatStillFitItsFiles)
{
    TempFolder lesson;
    lesson.Write("01 Good morning.sau", std::string(40, 'a'));
    lesson.Write("02 Is it yours^.sau", std::string(30, 'b'));
    lesson.Write("03 Hello.sau", std::string(20, 'c'));
    const std::vector<SentenceTimings> recorded = {
        {"01 Good morning.sau", 40, {{"Good", 0, 300}, {"morning", 300, 800}}},
        {"02 Is it yours^.sau", 999, {{"Is", 0, 100}, {"it", 100, 200}, {"yours", 200, 500}}}, // replaced since
        {"03 Hello.sau", 20, {{"Goodbye", 0, 300}}},                                          // renamed since
        {"04 Gone.sau", 10, {{"Gone", 0, 300}}},                                              // deleted since
        {"../01 Good morning.sau", 40, {{"Good", 0, 300}, {"morning", 300, 800}}},          // not in the lesson
    };
    lesson.Write(std::string(kWordTimingsFileName), FormatWordTimings(recorded));
    const auto loaded = LoadWordTimings(lesson.path().string());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.at("01 Good morning.sau"), recorded[0].words);

    // No file, a damaged one, or one that is not a regular file: no timings, and no failure.
    TempFolder other("other");
    other.Write("01 Good morning.sau", std::string(40, 'a'));
    EXPECT_TRUE(LoadWordTimings(other.path().string()).empty());
    other.Write(std::string(kWordTimingsFileName), "garbage\n");
    EXPECT_TRUE(LoadWordTimings(other.path().string()).empty());
    fs::remove(other.path() / std::string(kWordTimingsFileName));
    fs::create_directory(other.path() / std::string(kWordTimingsFileName));
    EXPECT_TRUE(LoadWordTimings(other.path().string()).empty());
}

TEST(WordTimingsTest, SpokenWordsPairWithTheTitleOrNotAtAll)
{
    using lectoria::import::SpokenWord;
    using lectoria::import::TitleWordTimes;
    const std::vector<SpokenWord> spoken = {
        {"It", 300, 420}, {"costs", 420, 900}, {"$5.50", 900, 2600}, {"not", 2700, 3000}, {"6", 3000, 3300}};
    // The silence cut from the start moves every word back; nothing starts before the file or ends
    // after it.
    EXPECT_EQ(TitleWordTimes(spoken, "04 It costs $5.50 (not 6).", 350, 3100),
              (std::vector<WordTime>{{"It", 0, 70},
                                     {"costs", 70, 550},
                                     {"5.50", 550, 2250},
                                     {"not", 2350, 2650},
                                     {"6", 2650, 2950}}));
    EXPECT_EQ(TitleWordTimes(spoken, "04 It costs $5.50 (not 6).", 0, 3000).back(), (WordTime{"6", 3000, 3000}));
    // A word more, a word less or another word: no timings rather than wrong ones.
    EXPECT_TRUE(TitleWordTimes(spoken, "04 It costs $5.50 (not 6) now.", 0, 4000).empty());
    EXPECT_TRUE(TitleWordTimes(spoken, "04 It costs 5.50.", 0, 4000).empty());
    EXPECT_TRUE(TitleWordTimes(spoken, "04 It cost $5.50 (not 6).", 0, 4000).empty());
    EXPECT_TRUE(TitleWordTimes({}, "04", 0, 4000).empty());
}

TEST(WordTimingsTest, EachWordsPlaceInTheShownText)
{
    // The pane shows the text after the number; each word's bytes there, punctuation outside.
    const std::string title = "03 \"Yes,\" she said -- \xE2\x80\x9Cwell-known\xE2\x80\x9D!";
    const std::string text = "\"Yes,\" she said -- \xE2\x80\x9Cwell-known\xE2\x80\x9D!";
    const std::vector<WordSpan> spans = SentenceWordSpans(title);
    std::vector<std::string> shown;
    for (const WordSpan& span : spans) {
        shown.push_back(text.substr(span.offset, span.length));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Yes", "she", "said", "well-known"}));
    EXPECT_EQ(spans.front(), (WordSpan{1, 3}));
    EXPECT_TRUE(SentenceWordSpans("07").empty());
}

TEST(WordTimingsTest, TheLitWordFollowsTheReadingAtAnySpeed)
{
    using lectoria::reading::LitWordAt;
    using lectoria::reading::WordLight;
    const std::vector<WordTime> words = {{"Good", 100, 400}, {"morning", 400, 900}, {"Ming", 1000, 1400}};
    const struct
    {
        std::int64_t elapsedMs;
        double speed;
        int word;
        std::int64_t next;
    } cases[] = {
        {0, 1.0, -1, 100},     // before the first word: nothing yet, the first comes at 100
        {100, 1.0, 0, 400},    // each word from its start
        {399, 1.0, 0, 400},
        {400, 1.0, 1, 1000},   // the pause before "Ming" keeps "morning" lit
        {950, 1.0, 1, 1000},
        {1000, 1.0, 2, 1400},
        {1400, 1.0, -1, -1},   // after the last word ends, nothing, for good
        {5000, 1.0, -1, -1},
        {150, 0.5, -1, 200},   // read at half speed every time doubles
        {850, 0.5, 1, 2000},
        {2700, 0.5, 2, 2800},
        {2800, 0.5, -1, -1},
        {100, 2.0, 0, 200},    // and at double speed halves
        {250, 2.0, 1, 500},
    };
    for (const auto& one : cases) {
        const WordLight light = LitWordAt(words, one.elapsedMs, one.speed);
        EXPECT_EQ(light.word, one.word) << one.elapsedMs << " at " << one.speed;
        EXPECT_EQ(light.nextChangeMs, one.next) << one.elapsedMs << " at " << one.speed;
    }
    // Nothing to light, or times that cannot be right: nothing lit, nothing to wait for.
    EXPECT_EQ(LitWordAt({}, 100, 1.0).word, -1);
    EXPECT_EQ(LitWordAt(words, 500, 0.0).nextChangeMs, -1);
    EXPECT_EQ(LitWordAt({{"b", 500, 600}, {"a", 100, 200}}, 550, 1.0).word, -1);
}

} // namespace
