// SPDX-License-Identifier: GPL-3.0-or-later
#include "StretchingRenderer.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#ifdef __unix__
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "GstAudioDecoder.h"
#include "RubberBandStretch.h"
#include "library/PathText.h"
#include "notes/LessonNotes.h"
#include "practice/WavFile.h"

namespace lectoria::platform {

/// One speed of the sentence: a stretch under way that feeds its pipe, or its complete file.
struct StretchingRenderer::Stretch
{
    std::string file;
    std::thread worker;
    std::atomic<bool> cancel{false};
    int pipe = -1; ///< the pipe's end the worker writes; only the worker touches it while it runs

    std::mutex mutex;
    std::condition_variable finished;
    bool complete = false; ///< the whole file is in place, or the stretch failed
    std::string error;

    ~Stretch() { Stop(); }

    /// Ends the worker, whatever it is doing, and lets go of the pipe.
    void Stop()
    {
        cancel = true;
        if (worker.joinable()) {
            worker.join();
        }
#ifdef __unix__
        if (pipe >= 0) {
            ::close(pipe);
            pipe = -1;
        }
#endif
    }

    void Finish(std::string why)
    {
        const std::lock_guard lock(mutex);
        complete = true;
        error = std::move(why);
        finished.notify_all();
    }

    void Work(const std::shared_ptr<const import::PcmAudio>& decoded, double speed);
};

namespace {

std::string FileName(int hundredths)
{
    char name[48];
    std::snprintf(name, sizeof name, "vantorelSpeed%03d.wav", hundredths);
    return name;
}

void AppendSamples(std::string& bytes, const std::int16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        bytes.push_back(static_cast<char>(value & 0xFFu));
        bytes.push_back(static_cast<char>(value >> 8));
    }
}

} // namespace

void StretchingRenderer::Stretch::Work(const std::shared_ptr<const import::PcmAudio>& decoded, double speed)
{
#ifdef __unix__
    // The header promises the length the offline engine gives: the input's length over the speed.
    const auto expected = static_cast<std::size_t>(std::llround(static_cast<double>(decoded->samples.size()) / speed));
    const QByteArray header = practice::WavHeader(decoded->sampleRate, expected);
    std::string pending(header.constData(), static_cast<std::size_t>(header.size()));
    std::size_t written = 0;
    // Writes what the pipe takes without waiting: the stretch must not be held to the pace of playing.
    const auto feed = [&] {
        while (written < pending.size()) {
            const ssize_t put = ::write(pipe, pending.data() + written, pending.size() - written);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return;
            }
            written += static_cast<std::size_t>(put);
        }
    };
    import::PcmAudio whole;
    whole.sampleRate = decoded->sampleRate;
    whole.samples.reserve(expected);
    const import::MediaStatus status =
        StretchSpeechInBlocks(*decoded, speed, [&](const std::int16_t* samples, std::size_t count) {
            if (cancel.load()) {
                return false;
            }
            count = std::min(count, expected - whole.samples.size());
            whole.samples.insert(whole.samples.end(), samples, samples + count);
            AppendSamples(pending, samples, count);
            feed();
            return true;
        });
    if (cancel.load()) {
        return;
    }
    if (!status.ok()) {
        // The player hears the stream end early; the next asking hears why.
        Finish("无法改变语速: " + status.error);
        ::close(pipe);
        pipe = -1;
        return;
    }
    const std::size_t missing = expected - whole.samples.size();
    whole.samples.resize(expected, 0);
    pending.append(missing * sizeof(std::int16_t), '\0');
    // The complete file takes the pipe's place as soon as it is known, for a replay or a second
    // round at this speed; the player already reading the pipe goes on reading it.
    const notes::NoteStatus kept = notes::WriteFileAtomically(file, practice::WavBytes(whole));
    Finish(kept.ok ? std::string() : "无法写入临时音频文件: " + kept.message);
    while (written < pending.size() && !cancel.load()) {
        feed();
        if (written < pending.size()) {
            pollfd ready{pipe, POLLOUT, 0};
            ::poll(&ready, 1, 20);
        }
    }
    // The end of the stream: the player's read sees it once it has read everything before.
    ::close(pipe);
    pipe = -1;
#else
    (void)decoded;
    (void)speed;
#endif
}

StretchingRenderer::StretchingRenderer(std::string tempDir) : m_tempDir(std::move(tempDir)) {}

StretchingRenderer::~StretchingRenderer()
{
    Release();
}

reading::RenderedAudio StretchingRenderer::Render(const std::string& mp3Path, double speed)
{
    reading::RenderedAudio rendered;
    if (mp3Path != m_source) {
        Release();
        GstAudioDecoder decoder;
        auto decoded = std::make_shared<import::PcmAudio>();
        const import::MediaStatus status = decoder.Decode(mp3Path, *decoded, nullptr);
        if (!status.ok()) {
            rendered.error = "无法解码句子音频: " + status.error;
            return rendered;
        }
        m_decoded = std::move(decoded);
        m_source = mp3Path;
    }
    rendered.durationMs = m_decoded->DurationMs();
    const int hundredths = static_cast<int>(std::lround(speed * 100.0));
    if (hundredths == 100) {
        rendered.path = mp3Path;
        return rendered;
    }
    if (const auto known = m_stretches.find(hundredths); known != m_stretches.end()) {
        // Its pipe went to a player already and is read once: this asking waits for the whole file.
        Stretch& stretch = *known->second;
        std::unique_lock lock(stretch.mutex);
        stretch.finished.wait(lock, [&stretch] { return stretch.complete; });
        if (!stretch.error.empty()) {
            rendered.error = stretch.error;
            return rendered;
        }
        rendered.path = stretch.file;
        return rendered;
    }
    const std::string file = m_tempDir + FileName(hundredths);
    std::error_code ignored;
    std::filesystem::remove(library::PathOf(file), ignored);
#ifdef __unix__
    if (speed >= 0.5 && speed <= 1.5 && !m_decoded->samples.empty() && m_decoded->sampleRate > 0 &&
        ::mkfifo(file.c_str(), 0600) == 0) {
        // Held open for reading and writing, the pipe opens for the player at once and never
        // blocks the stretch: what the player has not read yet waits in it.
        const int pipe = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (pipe >= 0) {
            auto stretch = std::make_shared<Stretch>();
            stretch->file = file;
            stretch->pipe = pipe;
            stretch->worker =
                std::thread([stretch = stretch.get(), decoded = m_decoded, speed] { stretch->Work(decoded, speed); });
            m_stretches[hundredths] = std::move(stretch);
            rendered.path = file;
            return rendered;
        }
        std::filesystem::remove(library::PathOf(file), ignored);
    }
#endif
    return RenderWhole(hundredths, file, rendered);
}

reading::RenderedAudio StretchingRenderer::RenderWhole(int hundredths, const std::string& file,
                                                       reading::RenderedAudio rendered)
{
    lectoria::import::PcmAudio stretched;
    const import::MediaStatus status = StretchSpeech(*m_decoded, hundredths / 100.0, stretched);
    if (!status.ok()) {
        rendered.error = "无法改变语速: " + status.error;
        return rendered;
    }
    const notes::NoteStatus written = notes::WriteFileAtomically(file, practice::WavBytes(stretched));
    if (!written.ok) {
        rendered.error = "无法写入临时音频文件: " + written.message;
        return rendered;
    }
    auto stretch = std::make_shared<Stretch>();
    stretch->file = file;
    stretch->Finish(std::string());
    m_stretches[hundredths] = std::move(stretch);
    rendered.path = file;
    return rendered;
}

void StretchingRenderer::Release()
{
    std::error_code ignored;
    for (const auto& [hundredths, stretch] : m_stretches) {
        // Stopped first, so that no complete file is put in place after its pipe is deleted.
        stretch->Stop();
        std::filesystem::remove(library::PathOf(stretch->file), ignored);
    }
    m_stretches.clear();
    m_source.clear();
    m_decoded.reset();
}

} // namespace lectoria::platform
