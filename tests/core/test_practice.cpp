// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "MemoryProfile.h"
#include "TempFolder.h"
#include "practice/RecordingStore.h"
#include "practice/WavFile.h"
#include "reading/SpeedSchedule.h"
#include "settings/Settings.h"

using namespace lectoria;
using lectoria::test::TempFolder;

namespace {

// Each row gives what a learner types and either the normalized text and speeds the parser must
// return or, when schedule is null, the fault kind and the piece it blames. The rows show
// full-width commas, enumeration marks and blanks all separating speeds. A trailing x, × or X is
// dropped, 0.666 comes back as 0.67, 0.4 and 1.6 are refused while 0.5 and 1.5 pass, and eleven
// speeds are too many.
TEST(SpeedSchedule, TypedSchedulesAreReadAsLearnersWriteThem)
{
    using Kind = reading::SpeedScheduleFault::Kind;
    struct Case
    {
        const char* typed;
        const char* schedule; ///< nullptr: refused, for `fault` at `piece`
        std::vector<double> speeds;
        // The defaults match the rows that name no fault: the two empty inputs expect Kind::Empty
        // with an empty piece, and the TooMany row also expects an empty piece.
        Kind fault = Kind::Empty;
        const char* piece = "";
    };
    const Case cases[] = {
        {"1.0", "1.0", {1.0}},
        {"0.7, 0.85, 1.0", "0.7, 0.85, 1.0", {0.7, 0.85, 1.0}},
        {"0.7,0.85,1", "0.7, 0.85, 1.0", {0.7, 0.85, 1.0}},
        {"0.6，0.8、1.0", "0.6, 0.8, 1.0", {0.6, 0.8, 1.0}},
        {" 0.5x 0.75× 1.5X ", "0.5, 0.75, 1.5", {0.5, 0.75, 1.5}},
        {"0.666", "0.67", {0.67}},
        {"1 1", "1.0, 1.0", {1.0, 1.0}},
        {"", nullptr, {}, Kind::Empty},
        {"  , ", nullptr, {}, Kind::Empty},
        {"0.4", nullptr, {}, Kind::OutOfRange, "0.4"},
        {"1.6", nullptr, {}, Kind::OutOfRange, "1.6"},
        {"0.8, 2.5", nullptr, {}, Kind::OutOfRange, "2.5"},
        {"-1", nullptr, {}, Kind::OutOfRange, "-1"},
        {"slow", nullptr, {}, Kind::NotANumber, "slow"},
        {"慢", nullptr, {}, Kind::NotANumber, "慢"},
        {"0.8 很慢", nullptr, {}, Kind::NotANumber, "很慢"},
        {"0.7abc", nullptr, {}, Kind::NotANumber, "0.7abc"},
        {"nan", nullptr, {}, Kind::NotANumber, "nan"},
        {"0,6 1,2", nullptr, {}, Kind::DecimalComma, "0,6"},
        {"0,75", nullptr, {}, Kind::DecimalComma, "0,75"},
        {"1，0,9", nullptr, {}, Kind::DecimalComma, "0,9"},
        {"0.7 0.8 0.9 1.0 1.0 1.0 1.0 1.0 1.0 1.0 1.0", nullptr, {}, Kind::TooMany},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        // The fault starts as TooMany with piece "unset", unlike any expected pair, so a refusal
        // that leaves it unfilled fails the kind and piece checks instead of passing on defaults.
        reading::SpeedScheduleFault fault{Kind::TooMany, "unset"};
        const auto schedule = reading::ParseSpeedSchedule(test.typed, &fault);
        if (test.schedule == nullptr) {
            EXPECT_FALSE(schedule.has_value());
            EXPECT_EQ(fault.kind, test.fault);
            EXPECT_EQ(fault.piece, test.piece);
            continue;
        }
        // ASSERT rather than EXPECT because the schedule is dereferenced next; the message shows
        // which piece a wrongly refused input blamed.
        ASSERT_TRUE(schedule.has_value()) << fault.piece;
        EXPECT_EQ(schedule->Text(), test.schedule);
        EXPECT_EQ(schedule->speeds(), test.speeds);
    }
}

TEST(SpeedSchedule, LaterRepetitionsKeepTheLastSpeedAndEveryPresetReadsBack)
{
    // SpeedOf counts repetitions from 1; past the list the last speed holds, so repetition 20
    // still reads at 1.0.
    const reading::SpeedSchedule schedule({0.7, 0.85, 1.0});
    EXPECT_EQ(schedule.SpeedOf(1), 0.7);
    EXPECT_EQ(schedule.SpeedOf(2), 0.85);
    EXPECT_EQ(schedule.SpeedOf(3), 1.0);
    EXPECT_EQ(schedule.SpeedOf(20), 1.0);
    // A schedule that ends at 1.0 is still not normal; only the default-constructed one is.
    EXPECT_FALSE(schedule.isNormal());
    EXPECT_TRUE(reading::SpeedSchedule().isNormal());
    // Every preset must parse back to its own text exactly, so presets are kept in the parser's
    // normalized form.
    for (const std::string& preset : reading::SpeedPresets()) {
        const auto parsed = reading::ParseSpeedSchedule(preset);
        ASSERT_TRUE(parsed.has_value()) << preset;
        EXPECT_EQ(parsed->Text(), preset);
    }
    EXPECT_EQ(reading::SpeedText(0.85), "0.85×");
}

TEST(SpeedSchedule, ADamagedStoredScheduleReadsAtNormalSpeed)
{
    // An out-of-range, an empty and a non-numeric stored value all load as "1.0" instead of
    // failing the load.
    for (const char* stored : {"0.1, 9", "", "abc"}) {
        test::MemoryProfile profile;
        profile.WriteString("strSpeedSchedule", stored);
        EXPECT_EQ(settings::LoadSettings(profile, {}).strSpeedSchedule, "1.0") << stored;
    }
    test::MemoryProfile profile;
    profile.WriteString("strSpeedSchedule", "0.7,0.85,1");
    // A valid but unnormalized stored schedule is normalized as it loads.
    EXPECT_EQ(settings::LoadSettings(profile, {}).strSpeedSchedule, "0.7, 0.85, 1.0");
}

TEST(RecordingStore, RecordingsLiveOutsideTheLibraryPerSentenceAndTheNewestFiveAreKept)
{
    TempFolder folder;
    practice::RecordingStore store((folder.path() / "recordings").string());
    const std::string sentence = "/library/Book 1/Lesson 2/05 Is it your coat^.sau";
    // For this path the folder is the recordings root, then the book and lesson folders, then the
    // file name without .sau; the leading /library does not appear.
    EXPECT_EQ(store.FolderOf(sentence), (folder.path() / "recordings/Book 1/Lesson 2/05 Is it your coat^").string());
    EXPECT_EQ(store.FolderOf("Book 1\\Lesson 2\\05 Is it your coat^.sau"), store.FolderOf(sentence))
        << "the list's own paths and file paths name the same sentence";
    // With nothing recorded the last recording is the empty string.
    EXPECT_EQ(store.LastRecordingOf(sentence), "");

    const std::int64_t start = 1796947200000; // 2026-12-11 00:00:00 UTC
    std::vector<std::string> kept;
    // Seven recordings 1.5 s apart, each with its index in the bytes so the newest can be told
    // apart; an empty path means failure, with the reason in why.
    for (int i = 0; i < 7; ++i) {
        std::string why;
        kept.push_back(store.Keep(sentence, QByteArray("mp3-").append(QByteArray::number(i)), start + i * 1500, &why));
        ASSERT_FALSE(kept.back().empty()) << why;
    }
    // The file name is built from the recording's millisecond time, in the date, time and
    // millisecond fields of the expected name, with an .mp3 extension.
    EXPECT_EQ(std::filesystem::path(kept.front()).filename(), "20261211-000000-000.mp3");
    const std::vector<std::string> recordings = store.RecordingsOf(sentence);
    // Only the newest five remain, kept[2] to kept[6], listed oldest first; the two oldest files
    // are gone.
    EXPECT_EQ(recordings, std::vector<std::string>(kept.begin() + 2, kept.end()));
    EXPECT_EQ(store.LastRecordingOf(sentence), kept.back());
    std::ifstream last(kept.back(), std::ios::binary);
    // The bytes handed to Keep are written unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), {}), "mp3-6");

    // Two recordings in one millisecond both survive.
    const std::string same = store.Keep(sentence, "again", start + 6 * 1500, nullptr);
    // Same millisecond as kept.back(): Keep must choose another name rather than overwrite it.
    EXPECT_NE(same, kept.back());
    EXPECT_FALSE(same.empty());
}

// The sentence's folder may hold files the store did not make (copied in by the learner): they are
// neither listed nor deleted. Of the store's own recordings the newest five by their times stay,
// the new one always, also when the clock was set back and its time is the oldest.
TEST(RecordingStore, OnlyTheStoresOwnRecordingsArePrunedByTimeAndTheNewOneStays)
{
    TempFolder folder;
    practice::RecordingStore store((folder.path() / "recordings").string());
    const std::string sentence = "/library/Book 1/Lesson 2/05 Is it your coat^.sau";
    // Foreign files go straight into the folder FolderOf names; the names include near-misses of
    // the store's own pattern, such as a two-digit millisecond field or an extra suffix.
    const std::filesystem::path own = store.FolderOf(sentence);
    const std::vector<std::string> foreign = {
        "my song 0.mp3", "0 first.mp3", "00000000-000000-000 copy.mp3", "2026.mp3", "20261211-000000-00.mp3",
        "a.mp3",         "notes.txt"};
    for (const std::string& name : foreign) {
        // Write takes a path relative to the temporary folder, hence relative().
        folder.Write(std::filesystem::relative(own / name, folder.path()), "mine");
    }
    const std::int64_t start = 1796947200000; // 2026-12-11 00:00:00 UTC
    std::vector<std::string> made;
    // Six recordings a minute apart: the first is pruned, leaving made[1] to made[5].
    for (int i = 0; i < 6; ++i) {
        made.push_back(store.Keep(sentence, "take", start + i * 60000, nullptr));
        ASSERT_FALSE(made.back().empty());
    }
    EXPECT_EQ(store.RecordingsOf(sentence), std::vector<std::string>(made.begin() + 1, made.end()));
    // The clock went back a day.
    const std::string early = store.Keep(sentence, "early", start - 86400000, nullptr);
    ASSERT_FALSE(early.empty());
    EXPECT_TRUE(std::filesystem::exists(early)) << "the new recording was deleted";
    std::vector<std::string> expected = {early};
    expected.insert(expected.end(), made.begin() + 2, made.end());
    EXPECT_EQ(store.RecordingsOf(sentence), expected);
    for (const std::string& name : foreign) {
        // Every foreign file, listed or not, still holds its original bytes.
        EXPECT_EQ(test::ReadBytes(own / name), "mine") << name;
    }
}

TEST(RecordingStore, ASentenceNamedToClimbOutStaysInsideAndAFullDiskKeepsTheOldRecording)
{
    TempFolder folder;
    practice::RecordingStore store((folder.path() / "recordings").string());
    const std::string folderOf = store.FolderOf("../../...sau");
    // rfind at position 0 is a prefix test: the folder must lie under the recordings root.
    EXPECT_EQ(folderOf.rfind((folder.path() / "recordings").string(), 0), 0u) << folderOf;
    // No parent-directory step may remain in the path.
    EXPECT_EQ(folderOf.find("/../"), std::string::npos) << folderOf;

    // A full disk: the older recording stays whole and nothing half-written is left as the newest.
    const std::string sentence = "Book/Lesson/01 A.sau";
    const std::string old = store.Keep(sentence, QByteArray(64, 'o'), 0, nullptr);
    ASSERT_FALSE(old.empty());
    std::string why;
    {
        // The size limit holds only inside this block. ASSERT stops the test if it could not be
        // set, since the full-disk checks below would mean nothing without it.
        test::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        // The 4096-byte write cannot fit under a 16-byte limit, so Keep returns "" and fills why.
        EXPECT_EQ(store.Keep(sentence, QByteArray(4096, 'n'), 1000, &why), "");
    }
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(store.RecordingsOf(sentence), std::vector<std::string>{old});
    // The older 64-byte recording is still the only one listed, and it is whole.
    EXPECT_EQ(std::filesystem::file_size(old), 64u);
}

TEST(WavFile, HeaderDescribesMonoSixteenBitAtTheRate)
{
    lectoria::import::PcmAudio audio;
    audio.sampleRate = 22050;
    audio.samples = {0, 1, -1, 32767, -32768};
    const QByteArray wav = practice::WavBytes(audio);
    // A 44-byte header plus two bytes per sample: 5 samples give 54 bytes.
    ASSERT_EQ(wav.size(), 44 + 10);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    // Reads four bytes as an unsigned little-endian number; each byte is cast to uint8_t first so
    // negative chars do not sign-extend.
    const auto u32 = [&wav](int at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(wav[at + 3])) << 24;
    };
    // The RIFF size field counts everything after its own eight bytes: 36 header bytes plus 10
    // data bytes.
    EXPECT_EQ(u32(4), 36u + 10u);
    EXPECT_EQ(u32(24), 22050u);
    // The data size field sits at offset 40 and counts the 10 sample bytes.
    EXPECT_EQ(u32(40), 10u);
    // The fourth sample, 32767, starts at 44 + 3 × 2 = 50: its low byte 0xFF comes first.
    EXPECT_EQ(static_cast<std::uint8_t>(wav[50]), 0xFF); // 32767, little-endian
    EXPECT_EQ(static_cast<std::uint8_t>(wav[51]), 0x7F);
    // The fifth sample, -32768, is 0x8000, so its high byte at offset 53 is 0x80.
    EXPECT_EQ(static_cast<std::uint8_t>(wav[53]), 0x80); // -32768
}

} // namespace
