// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "MemoryProfile.h"

using namespace lectoria::settings;
using lectoria::test::MemoryProfile;

namespace {

// Passed as the system button face; LoadSettings uses it for the client background when client
// colours are off.
constexpr Rgb kButtonFace{212, 208, 200};

TEST(Settings, FirstStartGivesTheDefaults)
{
    MemoryProfile profile;
    const Settings settings = LoadSettings(profile, kButtonFace);
    // An empty profile yields the default colour table and the default scales, counts and flags.
    EXPECT_EQ(settings.colorTable, DefaultColors());
    EXPECT_EQ(settings.colorTable[kTitleBackground], (Rgb{1, 83, 173}));
    EXPECT_FLOAT_EQ(settings.fListRightScale, 0.25f);
    EXPECT_FLOAT_EQ(settings.fGrammarTopScale, 0.75f);
    EXPECT_FLOAT_EQ(settings.fWholeBottomScale, 0.15f);
    EXPECT_FALSE(settings.isColorTitle);
    EXPECT_TRUE(settings.isColorClient);
    EXPECT_EQ(settings.nRepeatPlayNum, 1);
    EXPECT_EQ(settings.nDuration, 0);
    EXPECT_EQ(settings.nNowPlayNum, 1);
    EXPECT_EQ(settings.strFullPath, "");
    // The default topic selection picks 所有 at all three levels.
    EXPECT_EQ(settings.strSubjectGrammar, "所有+所有+所有");
    EXPECT_FALSE(settings.isSelectSubject);
}

TEST(Settings, SaveWritesEveryKeyInOrderAndLoadReadsThemBack)
{
    Settings settings;
    settings.colorTable[kListLine] = Rgb{1, 2, 3};
    settings.fListRightScale = 0.2499f;
    settings.isColorTitle = true;
    settings.nRepeatPlayNum = 5;
    settings.nDuration = kFitInterval;
    settings.nNowPlayNum = 7;
    settings.strFullPath = "/lib/Book/Lesson 002 Two";
    settings.strSubjectWord = "cat+dog";
    settings.strSubjectBook = "New Concept English Book 1/Some English Songs";
    settings.strSubjectGrammar = "时态+现在完成时";
    settings.isSelectSubject = true;
    settings.isSearchByParser = true;
    settings.strSpeedSchedule = "0.7, 0.85, 1.0";
    settings.isShadowing = true;
    settings.isPlayBackRecording = false;

    MemoryProfile profile;
    SaveSettings(profile, settings);
    // Thirteen colours with three channel keys each, then 17 other keys: 56 writes in all.
    ASSERT_EQ(profile.writes.size(), 13u * 3u + 17u);
    // Colour keys are the colour's index followed by the channel name, red first, so writes[38] is
    // the last colour's blue.
    EXPECT_EQ(profile.writes[0], "0Red");
    EXPECT_EQ(profile.writes[2], "0Blue");
    EXPECT_EQ(profile.writes[38], "12Blue");
    // From write 39 on, the remaining keys come in one fixed order, checked here in full.
    const std::vector<std::string> rest(profile.writes.begin() + 39, profile.writes.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"fListRightScale", "fGrammarTopScale", "fWholeBottomScale",
                                              "isColorTitle", "isColorClient", "nRepeatPlayNum", "nDuration",
                                              "nNowPlayNum", "strFullPath", "strSubjectWord", "strSubjectBook",
                                              "strSubjectGrammar", "isSelectSubject", "isSearchByParser",
                                              "strSpeedSchedule", "isShadowing", "isPlayBackRecording"}));
    // Scales are stored times 1000, truncated: 0.2499 is 249, not 250.
    EXPECT_EQ(profile.ints["fListRightScale"], 249);
    EXPECT_EQ(profile.ints["isColorTitle"], 1);

    const Settings loaded = LoadSettings(profile, kButtonFace);
    EXPECT_EQ(loaded.colorTable[kListLine], (Rgb{1, 2, 3}));
    // The stored 249 is divided by 1000 on loading, giving 0.249.
    EXPECT_FLOAT_EQ(loaded.fListRightScale, 0.249f);
    EXPECT_EQ(loaded.nRepeatPlayNum, 5);
    EXPECT_EQ(loaded.nDuration, kFitInterval);
    EXPECT_EQ(loaded.nNowPlayNum, 7);
    EXPECT_EQ(loaded.strSubjectGrammar, "时态+现在完成时");
    EXPECT_TRUE(loaded.isSelectSubject);
    EXPECT_TRUE(loaded.isSearchByParser);
    EXPECT_EQ(loaded.strSpeedSchedule, "0.7, 0.85, 1.0");
    EXPECT_TRUE(loaded.isShadowing);
    EXPECT_FALSE(loaded.isPlayBackRecording);
}

// With isColorClient stored as 0, the client background takes the button face colour, and saving
// writes those channels and the flag back.
TEST(Settings, ClientColoursOffTakeTheButtonFaceAndSaveIt)
{
    MemoryProfile profile;
    profile.ints["isColorClient"] = 0;
    const Settings settings = LoadSettings(profile, kButtonFace);
    EXPECT_EQ(settings.colorTable[kClientBackground], kButtonFace);
    SaveSettings(profile, settings);
    EXPECT_EQ(profile.ints["3Red"], 212);
    EXPECT_EQ(profile.ints["3Green"], 208);
    EXPECT_EQ(profile.ints["3Blue"], 200);
    EXPECT_EQ(profile.ints["isColorClient"], 0);
}

struct DamagedCase
{
    const char* key;
    int stored;
    int repeat;
    int duration;
    int position;
};

TEST(Settings, DamagedValuesAreBroughtIntoRange)
{
    // Repeat counts are held to 1..99 and durations to 0..21 (22 and INT_MAX become 21, -1 becomes
    // 0); a position below 1 becomes 1. Each case damages one key and expects the other two fields
    // to keep their defaults.
    const DamagedCase cases[] = {
        {"nRepeatPlayNum", -5, 1, 0, 1}, {"nRepeatPlayNum", 0, 1, 0, 1}, {"nRepeatPlayNum", 100000, 99, 0, 1},
        {"nDuration", -1, 1, 0, 1},      {"nDuration", 22, 1, 21, 1},    {"nDuration", 2147483647, 1, 21, 1},
        {"nNowPlayNum", -3, 1, 0, 1},    {"nNowPlayNum", 0, 1, 0, 1},
    };
    for (const DamagedCase& c : cases) {
        MemoryProfile profile;
        profile.ints[c.key] = c.stored;
        const Settings settings = LoadSettings(profile, kButtonFace);
        EXPECT_EQ(settings.nRepeatPlayNum, c.repeat) << c.key << '=' << c.stored;
        EXPECT_EQ(settings.nDuration, c.duration) << c.key << '=' << c.stored;
        EXPECT_EQ(settings.nNowPlayNum, c.position) << c.key << '=' << c.stored;
    }
}

TEST(Settings, DamagedScalesAndColoursStayUsable)
{
    MemoryProfile profile;
    profile.ints["fListRightScale"] = 0;
    profile.ints["fGrammarTopScale"] = 5000;
    profile.ints["fWholeBottomScale"] = -7;
    profile.ints["5Red"] = 300; // masked to 8 bits, as composing a colour does
    const Settings settings = LoadSettings(profile, kButtonFace);
    // A scale of 0, 5000 (5.0) or -7 is replaced by its default rather than kept.
    EXPECT_FLOAT_EQ(settings.fListRightScale, 0.25f);
    EXPECT_FLOAT_EQ(settings.fGrammarTopScale, 0.75f);
    EXPECT_FLOAT_EQ(settings.fWholeBottomScale, 0.15f);
    EXPECT_EQ(settings.colorTable[kWholeBackground].red, 300 & 0xFF);
}

TEST(Colors, ComposeAndSplit)
{
    // Red fills the lowest byte, green the next and blue the third.
    EXPECT_EQ(ComposeColor(Rgb{1, 83, 173}), 1u | 83u << 8 | 173u << 16);
    EXPECT_EQ(SplitColor(0xFFADu << 8 | 0x12u), (Rgb{0x12, 0xAD, 0xFF}));
    // The top byte is ignored when splitting: 0xAB123456 gives red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(SplitColor(0xAB123456u), (Rgb{0x56, 0x34, 0x12}));
}

} // namespace
