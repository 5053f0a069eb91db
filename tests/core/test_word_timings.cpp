// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson's word-timings file: the words a title is split into, the file's text both ways, and
// which timings a lesson still trusts once its files have changed.
#include "library/WordTimings.h"

#include "import/SpokenTimings.h"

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

} // namespace
