// SPDX-License-Identifier: GPL-3.0-or-later
// The media module as the window program gets it: the real module file loaded at run time, a
// module file that cannot be loaded, and the window's player that waits for its first sentence
// before it asks for the module.
#include "MediaModule.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <QString>

#include <gtest/gtest.h>

#include "BuiltInMediaModule.h"
#include "DeferredMedia.h"
#include "FakeMediaPlayer.h"
#include "TempFolder.h"

using namespace lectoria;

namespace {

// Loads the media module from its library file at run time and checks what it offers: a whole file
// decodes, parses and encodes, while a missing, cut-short, damaged, foreign or unchecksummed file
// is refused with a reason. Each damaged copy is made in a temporary folder from the real file's
// bytes, located through SectionOf, and gets the real file's .md5 beside it, so only the damage
// differs. MissingMediaModule stands in when loading fails, and each of its parts reports the one
// reason it was given. The last tests put a counting module in place through UseMediaModule and
// show that the deferred player and renderer ask for it only at their first sentence.
const std::string kSentence =
    std::string(LECTORIA_DEMO_ROOT) + "/New Concept English Book 1/Lesson 001 Excuse me/01 Excuse me!.sau";

TEST(MediaModuleTest, TheModuleFileLoadsAndDecodesASentence)
{
    QString why;
    platform::MediaModule* module = platform::LoadMediaModule(QStringLiteral(LECTORIA_MEDIA_MODULE_FILE), &why);
    ASSERT_NE(module, nullptr) << why.toStdString();
    // The module's own copy of the media code, not the one linked into this test.
    EXPECT_NE(module, &platform::BuiltInMediaModule());

    lectoria::import::PcmAudio audio;
    ASSERT_TRUE(module->DecodeSentenceFile(kSentence, audio).ok());
    EXPECT_GT(audio.DurationMs(), 500);

    std::string error;
    const std::unique_ptr<analysis::IParser> parser = module->CreateParser(error);
    ASSERT_NE(parser, nullptr) << error;
    const analysis::ParseResult parsed = parser->Parse("Is this your handbag?");
    EXPECT_EQ(parsed.status, analysis::ParseStatus::Complete) << parsed.message;
    EXPECT_FALSE(parsed.linkages.empty());

    const platform::ImportTools tools = module->CreateImportTools();
    std::string mp3;
    // 2205 zero samples at 22050 Hz is a tenth of a second of silence, enough for the encoder to
    // produce at least one frame.
    const std::vector<std::int16_t> silence(2205, 0);
    EXPECT_TRUE(tools.encoder->Encode(silence.data(), silence.size(), 22050, mp3).ok());
    EXPECT_FALSE(mp3.empty());
}

TEST(MediaModuleTest, AModuleFileThatCannotLoadSaysWhy)
{
    // Two failures of different kinds: a path with no file at all, and a real file that is a
    // sentence recording rather than a library.
    for (const QString& path : {QStringLiteral("/nonexistent/lectoria-media"), QString::fromStdString(kSentence)}) {
        QString why;
        EXPECT_EQ(platform::LoadMediaModule(path, &why), nullptr) << path.toStdString();
        EXPECT_FALSE(why.isEmpty()) << path.toStdString();
    }
}

TEST(MediaModuleTest, AModuleFileCutShortIsRefusedInsteadOfEndingTheProgram)
{
    // A copy or an install that ran out of room: loading what is there would end the process
    // with SIGBUS the moment the loader touched the missing part.
    test::TempFolder folder;
    std::ifstream whole(LECTORIA_MEDIA_MODULE_FILE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The real file must exceed 40000 bytes so that keeping its first 20000 removes more than half
    // of it, well into the parts the loader maps.
    ASSERT_GT(bytes.size(), 40000U);
    const std::string cut = (folder.path() / "lectoria-media.so").string();
    // The temporary stream is flushed and closed at the end of this statement, before
    // LoadMediaModule reads the cut file.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 20000);

    QString why;
    EXPECT_EQ(platform::LoadMediaModule(QString::fromStdString(cut), &why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("文件不完整"))) << why.toStdString();
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Where a named section of an ELF library lies in its file: offset and size; {0, 0} when absent.
std::pair<std::size_t, std::size_t> SectionOf(const std::string& elf, const char* name)
{
    // Precondition: elf holds a whole 64-bit ELF file. The header gives where the section header
    // table starts, how big each entry is and which section holds the section names.
    Elf64_Ehdr header{};
    std::memcpy(&header, elf.data(), sizeof header);
    const auto section = [&](std::size_t index) {
        Elf64_Shdr entry{};
        // Entry i lies at e_shoff plus i times e_shentsize; it is copied out with memcpy rather
        // than cast, since the string's bytes need not be aligned for Elf64_Shdr.
        std::memcpy(&entry, elf.data() + header.e_shoff + index * header.e_shentsize, sizeof entry);
        return entry;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr entry = section(i);
        // sh_name is an offset into the section-name string table, so the name is read in place
        // from that section's bytes.
        if (std::strcmp(elf.data() + names.sh_offset + entry.sh_name, name) == 0) {
            return {entry.sh_offset, entry.sh_size};
        }
    }
    return {0, 0};
}

TEST(MediaModuleTest, AModuleDamagedInsideIsRefusedWithItsReasonInsteadOfEndingTheProgram)
{
    // The same size as the real file, so nothing looks cut short: the loader would map it and the
    // process would end in the loader or in the module's code.
    const std::string whole = ReadWhole(LECTORIA_MEDIA_MODULE_FILE);
    ASSERT_GT(whole.size(), 40000U);
    const std::string checksum = ReadWhole(std::string(LECTORIA_MEDIA_MODULE_FILE) + ".md5");
    // md5sum's output line: 32 hex digits, two spaces, the file name and a newline, which is 32 +
    // 2 + 18 = 52 bytes. This shows the .md5 file names the module by its plain file name.
    ASSERT_EQ(checksum.size(), 32 + 2 + std::string("lectoria-media.so\n").size());
    // Builds a damage step that overwrites one named section's bytes with zeros. It asserts the
    // section exists, since an absent section reports {0, 0} and would change nothing.
    const auto zeroSection = [](const char* name) {
        return [name](std::string& bytes) {
            const auto [offset, size] = SectionOf(bytes, name);
            ASSERT_GT(size, 0U) << name;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, '\0');
        };
    };
    // Each case damages a different part without changing the file's size. The last flips a bit at
    // offset 64 - 40 = 24 of the 64-byte ELF header, where e_entry lies.
    const struct
    {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"code zeroed", zeroSection(".text")},
        {"dynamic section zeroed", zeroSection(".dynamic")},
        {"dynamic symbols zeroed", zeroSection(".dynsym")},
        {"relocations zeroed", zeroSection(".rela.dyn")},
        {"section headers zeroed",
         [](std::string& bytes) {
             Elf64_Ehdr header{};
             std::memcpy(&header, bytes.data(), sizeof header);
             std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(header.e_shoff),
                         std::size_t{header.e_shnum} * header.e_shentsize, '\0');
         }},
        {"one byte in the middle", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x01; }},
        {"the last byte", [](std::string& bytes) { bytes.back() ^= 0x80; }},
        {"the entry's address", [](std::string& bytes) { bytes[sizeof(Elf64_Ehdr) - 40] ^= 0x10; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string damaged = (folder.path() / "lectoria-media.so").string();
        std::string bytes = whole;
        c.damage(bytes);
        // Guards against a case that changes nothing, such as zeroing a section already full of
        // zeros, which would not test a damaged file at all.
        ASSERT_NE(bytes, whole);
        WriteWhole(damaged, bytes);
        // The copy gets the real file's checksum, so loading must fail because the bytes no longer
        // match it, not because a checksum file is missing.
        WriteWhole(damaged + ".md5", checksum);

        QString why;
        EXPECT_EQ(platform::LoadMediaModule(QString::fromStdString(damaged), &why), nullptr);
        EXPECT_TRUE(why.contains(QStringLiteral("文件已损坏"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromStdString(damaged))) << why.toStdString();
        // The program's name for the module, without its suffix, finds the same file.
        QString again;
        // The same folder and name without ".so" must lead to the same file, and so to the very
        // same reason, word for word.
        EXPECT_EQ(platform::LoadMediaModule(QString::fromStdString((folder.path() / "lectoria-media").string()), &again),
                  nullptr);
        EXPECT_EQ(again, why);
    }
}

TEST(MediaModuleTest, AnotherLibraryOrAModuleWithoutItsChecksumIsRefusedWithItsReason)
{
    // Some other library put in the module's place: zlib, found where the system loads it from.
    void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(zlib, nullptr) << dlerror();
    link_map* map = nullptr;
    // RTLD_DI_LINKMAP fills map with the loaded object's link_map, whose l_name is the path the
    // system loader resolved for libz.so.1. That file's bytes are read before dlclose.
    ASSERT_EQ(dlinfo(zlib, RTLD_DI_LINKMAP, &map), 0);
    const std::string zlibBytes = ReadWhole(map->l_name);
    dlclose(zlib);
    const std::string checksum = ReadWhole(std::string(LECTORIA_MEDIA_MODULE_FILE) + ".md5");

    test::TempFolder folder;
    const std::string module = (folder.path() / "lectoria-media.so").string();
    WriteWhole(module, zlibBytes);
    // With the real module's checksum beside it, the zlib file is refused with the exact message
    // that begins with its path.
    WriteWhole(module + ".md5", checksum);
    QString why;
    EXPECT_EQ(platform::LoadMediaModule(QString::fromStdString(module), &why), nullptr);
    EXPECT_EQ(why, QString::fromStdString(module) + QStringLiteral(": 不是 Lectoria 的声音和语法组件"));

    // Without the checksum nothing says the file is whole: it is not loaded either.
    WriteWhole(module, ReadWhole(LECTORIA_MEDIA_MODULE_FILE));
    // The module bytes are whole again, so the only thing wrong is the missing .md5 file.
    std::filesystem::remove(module + ".md5");
    EXPECT_EQ(platform::LoadMediaModule(QString::fromStdString(module), &why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("找不到校验文件"))) << why.toStdString();
}

TEST(MediaModuleTest, WithoutTheModuleEveryPartFailsWithTheReason)
{
    const std::string why = "声音和语法组件无法加载: 找不到文件";
    const std::unique_ptr<platform::MediaModule> missing = platform::MissingMediaModule(why);

    // The reading loop sees a sentence that cannot be played and moves on.
    const std::unique_ptr<platform::ISentencePlayer> player = missing->CreatePlayer();
    player->Open(kSentence);
    // Opening does not throw or crash: the player stays stopped and its last error is the module's
    // reason, so the reading loop can skip the sentence.
    EXPECT_EQ(player->PlayState(), reading::IMediaPlayer::kStopped);
    EXPECT_EQ(player->LastError(), why);

    EXPECT_EQ(missing->CreateRenderer("/tmp/")->Render(kSentence, 0.8).error, why);

    const std::unique_ptr<reading::IShadowRecorder> recorder = missing->CreateRecorder(nullptr);
    std::string recorderWhy;
    EXPECT_FALSE(recorder->IsAvailable(&recorderWhy));
    EXPECT_EQ(recorderWhy, why);
    // With no module the recorder can neither report itself available nor start recording.
    EXPECT_FALSE(recorder->Start(kSentence, 1000));

    lectoria::import::PcmAudio audio;
    EXPECT_EQ(missing->DecodeSentenceFile(kSentence, audio).error, why);

    std::string parserWhy;
    EXPECT_EQ(missing->CreateParser(parserWhy), nullptr);
    EXPECT_EQ(parserWhy, why);

    const platform::ImportTools tools = missing->CreateImportTools();
    std::string mp3;
    const std::int16_t sample = 0;
    EXPECT_EQ(tools.decoder->Decode(kSentence, audio, nullptr).error, why);
    EXPECT_EQ(tools.encoder->Encode(&sample, 1, 22050, mp3).error, why);
    EXPECT_EQ(tools.speech->SelectVoice("en", 160).error, why);
}

/// Counts what is asked of it; its players are fakes that also keep a volume.
class CountingModule : public platform::MediaModule
{
public:
    class Player : public platform::ISentencePlayer
    {
    public:
        void SetAutoStart(bool on) override { fake.SetAutoStart(on); }
        void SetPlayCount(int count) override { fake.SetPlayCount(count); }
        void Open(const std::string& path) override { fake.Open(path); }
        int PlayState() const override { return fake.PlayState(); }
        void Stop() override { fake.Stop(); }
        std::string LastError() const override { return fake.LastError(); }
        // The volume lives in level, on this wrapper, so tests can read back what the deferred
        // player passed on.
        float volume() const override { return level; }
        void setVolume(float volume) override { level = volume; }

        test::FakeMediaPlayer fake;
        float level = 1.0F;
    };

    std::unique_ptr<platform::ISentencePlayer> CreatePlayer() override
    {
        auto player = std::make_unique<Player>();
        // A raw pointer to the player being handed out. It stays valid only while the caller keeps
        // the returned unique_ptr alive.
        lastPlayer = player.get();
        ++asked;
        return player;
    }
    std::unique_ptr<reading::ISpeechRenderer> CreateRenderer(const std::string& tempDir) override
    {
        ++asked;
        // Delegates to a missing module, so every render from this renderer fails with the text
        // "no renderer here".
        return platform::MissingMediaModule("no renderer here")->CreateRenderer(tempDir);
    }
    std::unique_ptr<reading::IShadowRecorder> CreateRecorder(std::function<void(const std::string&)>) override
    {
        ++asked;
        return nullptr;
    }
    void WatchAudioInputs(QObject*, std::function<void()>) override { ++asked; }
    lectoria::import::MediaStatus DecodeSentenceFile(const std::string&, lectoria::import::PcmAudio&) override
    {
        ++asked;
        return {};
    }
    std::unique_ptr<analysis::IParser> CreateParser(std::string&) override
    {
        ++asked;
        return nullptr;
    }
    platform::ImportTools CreateImportTools() override
    {
        ++asked;
        return {};
    }

    int asked = 0;
    Player* lastPlayer = nullptr;
};

/// Puts the counting module in place for one test and the linked-in one back afterwards.
class DeferredMediaTest : public testing::Test
{
protected:
    // The counting module replaces the built-in one for the length of one test.
    DeferredMediaTest() { platform::UseMediaModule(m_module); }
    // The destructor body runs before m_module is destroyed, so the built-in module is back in
    // place before the counting one goes away.
    ~DeferredMediaTest() override { platform::UseMediaModule(platform::BuiltInMediaModule()); }

    CountingModule m_module;
};

TEST_F(DeferredMediaTest, ThePlayerAsksForTheModuleAtItsFirstSentenceWithTheSettingsItWasGiven)
{
    // Every setting and query below is made before any sentence, and none of them may reach the
    // module.
    platform::DeferredPlayer player;
    player.SetAutoStart(false);
    player.SetPlayCount(3);
    player.setVolume(0.25F);
    player.Stop();
    EXPECT_EQ(player.PlayState(), reading::IMediaPlayer::kStopped);
    EXPECT_EQ(player.LastError(), "");
    EXPECT_FLOAT_EQ(player.volume(), 0.25F);
    EXPECT_EQ(m_module.asked, 0) << "the window would wait for the module before it shows";

    // The first Open asks the module once and hands the new player the settings recorded so far:
    // no auto start, three plays and volume 0.25.
    player.Open(kSentence);
    ASSERT_EQ(m_module.asked, 1);
    CountingModule::Player& made = *m_module.lastPlayer;
    EXPECT_FALSE(made.fake.autoStart);
    EXPECT_EQ(made.fake.playCount, 3);
    EXPECT_FLOAT_EQ(made.level, 0.25F);
    EXPECT_EQ(made.fake.opened, std::vector<std::string>{kSentence});

    // From then on everything goes to the one real player.
    player.SetAutoStart(true);
    player.setVolume(0.5F);
    // A second Open goes to the same player, so asked stays at 1, and the settings changed after
    // the first Open reach that player directly.
    player.Open(kSentence);
    EXPECT_EQ(m_module.asked, 1);
    EXPECT_TRUE(made.fake.autoStart);
    EXPECT_FLOAT_EQ(player.volume(), 0.5F);
    EXPECT_EQ(player.PlayState(), reading::IMediaPlayer::kPlaying);
    player.Stop();
    EXPECT_EQ(made.fake.stops, 1);
}

TEST_F(DeferredMediaTest, TheRendererAsksForTheModuleAtItsFirstSentence)
{
    platform::DeferredRenderer renderer("/tmp/");
    // Releasing a renderer that never rendered does not ask the module.
    renderer.Release();
    EXPECT_EQ(m_module.asked, 0);
    EXPECT_EQ(renderer.Render(kSentence, 1.0).error, "no renderer here");
    EXPECT_EQ(renderer.Render(kSentence, 0.8).error, "no renderer here");
    // Two renders, yet the module was asked only once: the renderer made at the first Render
    // serves the second.
    EXPECT_EQ(m_module.asked, 1);
}

} // namespace
