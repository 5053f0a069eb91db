// SPDX-License-Identifier: GPL-3.0-or-later
// "lectoria-cli stretch": a sentence file read slower or faster with its pitch kept, written as WAV,
// and the line it prints.
#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include "CliRunning.h"
#include "EspeakSpeech.h"
#include "FileSizeLimit.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "SpokenFixture.h"
#include "TempFolder.h"
#include "audio/SpeechAnalysis.h"
#include "library/SentenceAudio.h"

using namespace lectoria;
using lectoria::test::Cli;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

class StretchCommand : public testing::Test
{
protected:
    StretchCommand()
    {
        m_spoken = test::Spoken("en-us", "Where is the railway station, please?");
        std::string mp3;
        EXPECT_TRUE(platform::LameMp3Encoder()
                        .Encode(m_spoken.samples.data(), m_spoken.samples.size(), m_spoken.sampleRate, mp3)
                        .ok());
        m_sentence = (m_folder.path() / "03 Where is the railway station, please^.sau").string();
        EXPECT_TRUE(library::WriteScrambledFile(mp3, m_sentence).ok());
    }

    // Decodes any audio file into PCM samples, and fails the test when decoding fails.
    static lectoria::import::PcmAudio Decode(const std::string& file)
    {
        lectoria::import::PcmAudio audio;
        EXPECT_TRUE(platform::GstAudioDecoder().Decode(file, audio, nullptr).ok()) << file;
        return audio;
    }

    TempFolder m_folder;
    lectoria::import::PcmAudio m_spoken;
    std::string m_sentence;
};

TEST_F(StretchCommand, WritesTheSentenceAtTheSpeedWithItsPitchAndPrintsBothLengths)
{
    for (const char* speed : {"0.7", "1.3"}) {
        SCOPED_TRACE(speed);
        const std::string out = (m_folder.path() / (std::string("at-") + speed + ".wav")).string();
        const test::CliRun run = Cli({"stretch", m_sentence, out, "--speed", speed});
        ASSERT_EQ(run.status, 0) << run.err;
        std::smatch parts;
        // The printed line holds the output path, the input length and the stretched length. The
        // lengths are in seconds with three decimals, the fields are separated by tabs, and the
        // line ends in a newline.
        ASSERT_TRUE(std::regex_match(run.out, parts, std::regex("(.*)\t([0-9]+\\.[0-9]{3})\t([0-9]+\\.[0-9]{3})\n")))
            << run.out;
        EXPECT_EQ(parts[1], out);
        const double in = std::stod(parts[2]);
        const double stretched = std::stod(parts[3]);
        // The stretched length must be the input length divided by the speed, within 5%. A 2.1 s
        // sentence at 0.7 gives 3.0 s, and anything from 2.85 to 3.15 passes.
        EXPECT_NEAR(stretched, in / std::stod(speed), in / std::stod(speed) * 0.05);

        const lectoria::import::PcmAudio written = Decode(out);
        // The decoded length of the written file must match the printed length within 10 ms.
        EXPECT_NEAR(static_cast<double>(written.DurationMs()) / 1000.0, stretched, 0.01);
        const double pitch = test::SpeechPitchHz(m_spoken);
        ASSERT_GT(pitch, 0.0);
        // The pitch must stay within 3% of the original's, so the speed changes without moving the
        // voice up or down.
        EXPECT_NEAR(test::SpeechPitchHz(written), pitch, pitch * 0.03);
    }
    // A plain audio file works as well as a sentence file.
    const std::string plain = (m_folder.path() / "plain.wav").string();
    // "--speed=1.0" spells the option with an equals sign. The WAV it writes then serves as plain
    // input for the next run.
    ASSERT_EQ(Cli({"stretch", m_sentence, plain, "--speed=1.0"}).status, 0);
    EXPECT_EQ(Cli({"stretch", plain, (m_folder.path() / "again.wav").string(), "--speed", "0.5"}).status, 0);
}

TEST_F(StretchCommand, MistakesExitTwoAndAnUnwritableOutputOneLeavingTheOldFileWhole)
{
    const std::string out = (m_folder.path() / "out.wav").string();
    struct Case
    {
        std::vector<std::string> args;
        const char* says;
    };
    // Each mistake exits 2, prints nothing, names its problem and creates no output file. The
    // mistakes are: no speed, a speed outside 0.5 to 1.5, a list instead of one number, no output
    // path, a missing input, and an unknown option.
    const Case cases[] = {
        {{"stretch", m_sentence, out}, "--speed"},
        {{"stretch", m_sentence, out, "--speed", "0.3"}, "0.5 to 1.5"},
        {{"stretch", m_sentence, out, "--speed", "0.7, 1.0"}, "one number"},
        {{"stretch", m_sentence, "--speed", "0.7"}, "output"},
        {{"stretch", (m_folder.path() / "missing.sau").string(), out, "--speed", "0.7"}, "missing.sau"},
        {{"stretch", m_sentence, out, "--speed", "0.7", "--pitch", "2"}, "--pitch"},
    };
    for (const Case& test : cases) {
        const test::CliRun run = Cli(test.args);
        EXPECT_EQ(run.status, 2) << test.says;
        EXPECT_NE(run.err.find(test.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(out)) << test.says;
    }

    // A full disk: plain audio input, so that only the output needs room.
    const std::string plain = (m_folder.path() / "plain.wav").string();
    test::WriteWav(plain, m_spoken);
    std::ofstream(out, std::ios::binary) << "old";
    {
        // The limit object lives only inside this block, so it is gone before the old file is read
        // back.
        test::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        const test::CliRun run = Cli({"stretch", plain, out, "--speed", "0.7"});
        // An output that cannot be written exits 1, unlike the mistakes above, which exit 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    }
    std::ifstream kept(out, std::ios::binary);
    // The failed write must leave the earlier content "old" whole.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

// IN and OUT naming one file, however spelt: refused before anything is read or written, and the
// sentence stays as it was.
TEST_F(StretchCommand, TheSameFileAsInputAndOutputIsRefusedHoweverSpelt)
{
    const std::string before = test::ReadBytes(m_sentence);
    const fs::path name = fs::path(m_sentence).filename();
    fs::create_symlink(m_sentence, m_folder.path() / "link.sau");
    fs::create_hard_link(m_sentence, m_folder.path() / "hard.sau");
    fs::create_directory(m_folder.path() / "sub");
    // relative is taken from the current working directory, so it names the same file by a path
    // the program must resolve itself.
    const std::string relative = fs::relative(m_sentence).string();
    const std::vector<std::string> spellings = {
        m_sentence,
        (m_folder.path() / "link.sau").string(),
        (m_folder.path() / "hard.sau").string(),
        (m_folder.path() / "." / name).string(),
        (m_folder.path() / "sub" / ".." / name).string(),
        relative,
        "./" + relative,
    };
    // The entries are counted once, so no run may add a file, temporary or otherwise.
    const std::size_t entries = std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator());
    for (const std::string& out : spellings) {
        for (const bool swapped : {false, true}) {
            // Each spelling is tried both as the output and as the input, with the plain path on
            // the other side.
            const std::string in = swapped ? out : m_sentence;
            const std::string target = swapped ? m_sentence : out;
            const test::CliRun run = Cli({"stretch", in, target, "--speed", "0.7"});
            EXPECT_EQ(run.status, 2) << in << " -> " << target;
            EXPECT_NE(run.err.find("same file"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(test::ReadBytes(m_sentence), before) << target;
            EXPECT_TRUE(fs::is_symlink(m_folder.path() / "link.sau"));
            EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), entries);
        }
    }
}

// OUT a FIFO, a device node (as root a rename would replace it with a regular file), a folder or a
// link to a FIFO: refused with the reason, the node left as it is.
TEST_F(StretchCommand, OnlyRegularFilesAreReadAndWritten)
{
    const fs::path fifo = m_folder.path() / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, m_folder.path() / "link-to-pipe.wav");
    fs::create_directory(m_folder.path() / "folder.wav");
    std::vector<std::pair<fs::path, const char*>> outputs = {
        {fifo, "FIFO"}, {m_folder.path() / "link-to-pipe.wav", "FIFO"}, {m_folder.path() / "folder.wav", "folder"}};
    // The device node is made only when running as root, since mknod of a character device needs
    // that privilege.
    if (::geteuid() == 0) {
        const fs::path device = m_folder.path() / "null-device.wav";
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        outputs.emplace_back(device, "device");
    }
    for (const auto& [out, says] : outputs) {
        // symlink_status looks at a link itself, so a link to a FIFO must stay a link and a FIFO
        // must stay a FIFO.
        const fs::file_type before = fs::symlink_status(out).type();
        const test::CliRun run = Cli({"stretch", m_sentence, out.string(), "--speed", "0.7"});
        EXPECT_EQ(run.status, 2) << out;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
        EXPECT_EQ(fs::symlink_status(out).type(), before) << out;
    }
    // Inputs that are no regular file are refused as well (see test_file_safety, which runs the
    // program as a process, since such an input used to block it).
    const std::string out = (m_folder.path() / "out.wav").string();
    // A folder given as input is refused with "folder" in the message, and no output file appears.
    const test::CliRun folderIn = Cli({"stretch", (m_folder.path() / "folder.wav").string(), out, "--speed", "0.7"});
    EXPECT_EQ(folderIn.status, 2);
    EXPECT_NE(folderIn.err.find("folder"), std::string::npos) << folderIn.err;
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
