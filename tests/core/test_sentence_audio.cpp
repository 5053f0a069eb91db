// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SentenceAudio.h"
#include "library/Library.h"
#include "library/RegularFiles.h"

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

using namespace lectoria::library;
using lectoria::library::kPathSeparator;
using lectoria::test::ReadBytes;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Applies kAudioKey to every byte, giving the output that scrambling is expected to write for the
// same input.
std::string Xor(std::string bytes)
{
    for (char& c : bytes) {
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kAudioKey);
    }
    return bytes;
}

// Byte i is i * 7 mod 256; since 7 and 256 share no factor, every run of 256 bytes holds each byte
// value exactly once.
std::string AllBytes(std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>(i * 7 % 256);
    }
    return bytes;
}

TEST(ScrambleFile, XorsEveryByteAndIsItsOwnInverse)
{
    TempFolder folder;
    // The sizes run from an empty file to several thousand bytes, so the first and last bytes and
    // long inputs are all checked.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{4096}, std::size_t{10000}}) {
        const std::string original = AllBytes(size);
        const fs::path in = folder.Write("in.mp3", original);
        const fs::path scrambled = folder.path() / "out.sau";
        const fs::path back = folder.path() / "back.mp3";
        ASSERT_TRUE(ScrambleFile(in.string(), scrambled.string()).ok());
        EXPECT_EQ(ReadBytes(scrambled), Xor(original)) << size;
        // Scrambling the scrambled file must give the original back, because XOR with the same key
        // undoes itself.
        ASSERT_TRUE(ScrambleFile(scrambled.string(), back.string()).ok());
        EXPECT_EQ(ReadBytes(back), original) << size;
    }
}

TEST(ScrambleFile, ReportsUnreadableSourceAndUnwritableOutput)
{
    TempFolder folder;
    const fs::path out = folder.path() / "out.mp3";

    // A missing source is reported with its file name in the detail, and no output file may be
    // created.
    AudioResult missing = ScrambleFile((folder.path() / "missing.sau").string(), out.string());
    EXPECT_EQ(missing.error, AudioError::SourceUnreadable);
    EXPECT_NE(missing.detail.find("missing.sau"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    // A folder given as the source is refused in the same way as a missing file.
    AudioResult directory = ScrambleFile(folder.path().string(), out.string());
    EXPECT_EQ(directory.error, AudioError::SourceUnreadable);
    EXPECT_FALSE(fs::exists(out));

    const fs::path in = folder.Write("in.sau", "abc");
    // An output path inside folders that do not exist must be reported as unwritable, not as a
    // source problem.
    AudioResult noFolder = ScrambleFile(in.string(), (folder.path() / "no" / "such" / "out.mp3").string());
    EXPECT_EQ(noFolder.error, AudioError::OutputUnwritable);
}

// A sentence file that is no regular file is refused unread: a FIFO would hold the window's thread
// until a writer comes, /dev/zero or /dev/urandom would never end. A file far larger than any
// sentence is refused by the window's decoder.
TEST(ScrambleFile, OnlyARegularFileIsReadAndASentenceHasASizeLimit)
{
    TempFolder folder;
    const fs::path fifo = folder.path() / "01 Hello.sau";
    // The FIFO and the links to devices are all special files; link 04 points at the FIFO, and its
    // detail must still say FIFO, so links are followed before the check.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.path() / "02 Zero.sau");
    fs::create_symlink("/dev/urandom", folder.path() / "03 Random.sau");
    fs::create_symlink(fifo, folder.path() / "04 Link.sau");
    fs::create_directory(folder.path() / "05 Folder.sau");
    const struct
    {
        const char* name;
        const char* says;
    } cases[] = {
        {"01 Hello.sau", "FIFO"}, {"02 Zero.sau", "device"},   {"03 Random.sau", "device"},
        {"04 Link.sau", "FIFO"},  {"05 Folder.sau", "folder"},
    };
    const fs::path out = folder.path() / "out.mp3";
    for (const auto& c : cases) {
        const std::string in = (folder.path() / c.name).string();
        const std::string says = c.says;
        // The 20-unit limit turns a blocked read into a test failure instead of a hung test. The
        // result must name the kind of file and the path, and no output may appear.
        EXPECT_TRUE(lectoria::test::FinishesWithin(20, [&] {
            const AudioResult result = ScrambleFile(in, out.string());
            return result.error == AudioError::SourceUnreadable && result.detail.find(says) != std::string::npos &&
                   result.detail.find(in) != std::string::npos && !fs::exists(out);
        })) << c.name;
        // The decoder must refuse the same files and leave its temporary folder empty.
        EXPECT_TRUE(lectoria::test::FinishesWithin(20, [&] {
            SentenceAudioDecoder decoder((folder.path() / "temp").string() + kPathSeparator);
            return decoder.CreateTempDir() && !decoder.DecodeSentenceAudio(in).ok() &&
                   fs::is_empty(folder.path() / "temp");
        })) << c.name;
    }
    const fs::path huge = folder.path() / "06 Huge.sau";
    folder.Write(huge.filename(), "x");
    // The file is made one byte longer than kMaxSentenceFileBytes, so the decoder's size check is
    // the only reason for refusing it.
    fs::resize_file(huge, static_cast<std::uintmax_t>(kMaxSentenceFileBytes) + 1);
    SentenceAudioDecoder decoder((folder.path() / "temp").string() + kPathSeparator);
    ASSERT_TRUE(decoder.CreateTempDir());
    const AudioResult refused = decoder.DecodeSentenceAudio(huge.string());
    EXPECT_EQ(refused.error, AudioError::SourceUnreadable);
    EXPECT_NE(refused.detail.find("larger"), std::string::npos) << refused.detail;
    EXPECT_TRUE(fs::is_empty(folder.path() / "temp"));
    // Any size goes where nothing is held: scrambling a large file as such still works.
    EXPECT_TRUE(ScrambleFile(huge.string(), out.string()).ok());
}

TEST(ScrambleFile, WriteFailureLeavesNoPartialOutput)
{
    TempFolder folder;
    const fs::path in = folder.Write("in.sau", AllBytes(100000));
    const fs::path out = folder.path() / "out.mp3";
    // A file-size limit makes writes fail part-way, as a full disk does.
    lectoria::test::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.active());
    const AudioResult result = ScrambleFile(in.string(), out.string());
    // The limit is lifted straight after the call so the checks and later tests can write freely.
    limit.Lift();

    EXPECT_EQ(result.error, AudioError::OutputUnwritable);
    // The failed write must leave no partial output behind.
    EXPECT_FALSE(fs::exists(out));
}

// Each test gets its own TempFolder, and the decoder's folder sits inside it under the fixed name.
class DecoderTest : public testing::Test
{
protected:
    // The directory string ends with the separator, the form the decoder's constructor is given;
    // Temp builds paths inside that same folder.
    std::string TempDir() const { return (m_folder.path() / "TemporaryQenReading").string() + kPathSeparator; }
    fs::path Temp(std::string_view name) const { return m_folder.path() / "TemporaryQenReading" / name; }
    TempFolder m_folder;
};

TEST_F(DecoderTest, AlternatesTheTwoTemporaryFilesAndDeletesThePreviousOne)
{
    SentenceAudioDecoder decoder(TempDir());
    ASSERT_TRUE(decoder.CreateTempDir());
    const fs::path a = m_folder.Write("a.sau", Xor("first"));
    const fs::path b = m_folder.Write("b.sau", Xor("second"));
    const fs::path c = m_folder.Write("c.sau", "");
    const fs::path temp1 = Temp(SentenceAudioDecoder::kFirstTemp);
    const fs::path temp2 = Temp(SentenceAudioDecoder::kSecondTemp);

    // Decoding alternates between the two temporary names and starts with the second, so the run
    // goes temp2, temp1, temp2; each decoding deletes the file of the one before.
    AudioResult first = decoder.DecodeSentenceAudio(a.string());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(fs::path(first.path), temp2);
    EXPECT_EQ(decoder.tempAudioPath(), first.path);
    EXPECT_EQ(ReadBytes(temp2), "first");

    AudioResult second = decoder.DecodeSentenceAudio(b.string());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(fs::path(second.path), temp1);
    EXPECT_EQ(ReadBytes(temp1), "second");
    EXPECT_FALSE(fs::exists(temp2));

    // An empty source still decodes, to an empty temporary file.
    AudioResult third = decoder.DecodeSentenceAudio(c.string());
    ASSERT_TRUE(third.ok());
    EXPECT_EQ(fs::path(third.path), temp2);
    EXPECT_TRUE(fs::exists(temp2));
    EXPECT_EQ(fs::file_size(temp2), 0u);
    EXPECT_FALSE(fs::exists(temp1));

    // DeleteTempAudio removes both temporary files, and only then does RemoveTempDir remove the
    // folder.
    decoder.DeleteTempAudio();
    EXPECT_FALSE(fs::exists(temp1));
    EXPECT_FALSE(fs::exists(temp2));
    decoder.RemoveTempDir();
    EXPECT_FALSE(fs::exists(Temp("")));
}

TEST_F(DecoderTest, FailedDecodingLeavesNoFileThatLooksDecoded)
{
    SentenceAudioDecoder decoder(TempDir());
    ASSERT_TRUE(decoder.CreateTempDir());
    const fs::path good = m_folder.Write("good.sau", Xor("audio"));
    ASSERT_TRUE(decoder.DecodeSentenceAudio(good.string()).ok());
    // A stale file under the name the next decoding writes must not survive a failure.
    m_folder.Write(fs::path("TemporaryQenReading") / SentenceAudioDecoder::kFirstTemp, "stale");

    const AudioResult missing = decoder.DecodeSentenceAudio((m_folder.path() / "missing.sau").string());
    EXPECT_EQ(missing.error, AudioError::SourceUnreadable);
    // The failed decoding must remove the stale file, so no earlier audio can be taken for this
    // sentence.
    EXPECT_FALSE(fs::exists(Temp(SentenceAudioDecoder::kFirstTemp)));
}

TEST_F(DecoderTest, MissingTemporaryFolderIsReported)
{
    // CreateTempDir is never called, so the output folder is missing and the error is about the
    // output, not the source.
    SentenceAudioDecoder decoder(TempDir());
    const fs::path good = m_folder.Write("good.sau", Xor("audio"));
    const AudioResult result = decoder.DecodeSentenceAudio(good.string());
    EXPECT_EQ(result.error, AudioError::OutputUnwritable);
}

TEST(DefaultTempDir, EndsWithTheFixedFolderName)
{
    const std::string directory = DefaultTempDir();
    // The trailing separator leaves an empty last part, so the parent of "…/TemporaryQenReading/"
    // is the folder itself, and that folder's name is checked.
    EXPECT_EQ(fs::path(directory).parent_path().filename(), "TemporaryQenReading");
    EXPECT_EQ(directory.back(), kPathSeparator);
}

} // namespace
