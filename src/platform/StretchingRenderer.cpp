// SPDX-License-Identifier: GPL-3.0-or-later
#include "StretchingRenderer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "GstAudioDecoder.h"
#include "RubberBandStretch.h"
#include "library/PathText.h"
#include "notes/LessonNotes.h"
#include "practice/WavFile.h"

namespace lectoria::platform {

// Render decodes a sentence file once and keeps its PCM in m_decoded. It returns the file itself
// at normal speed, or a WAV file per speed, rounded to hundredths and remembered in m_rendered, so
// repeated requests at a speed reuse one file. Release deletes those files and forgets the decoded
// audio; it runs when a different source arrives and on destruction.
StretchingRenderer::StretchingRenderer(std::string tempDir) : m_tempDir(std::move(tempDir)) {}

StretchingRenderer::~StretchingRenderer()
{
    Release();
}

reading::RenderedAudio StretchingRenderer::Render(const std::string& mp3Path, double speed)
{
    reading::RenderedAudio rendered;
    // A new path first drops the old sentence's files. If decoding fails, m_source stays empty, so
    // the next call tries to decode again.
    if (mp3Path != m_source) {
        Release();
        GstAudioDecoder decoder;
        const import::MediaStatus decoded = decoder.Decode(mp3Path, m_decoded, nullptr);
        if (!decoded.ok()) {
            rendered.error = "无法解码句子音频: " + decoded.error;
            return rendered;
        }
        m_source = mp3Path;
    }
    rendered.durationMs = m_decoded.DurationMs();
    // Speeds are rounded to hundredths, so 0.754 and 0.746 both become 75 and share one file;
    // exactly 100 returns the source path untouched.
    const int hundredths = static_cast<int>(std::lround(speed * 100.0));
    if (hundredths == 100) {
        rendered.path = mp3Path;
        return rendered;
    }
    if (const auto known = m_rendered.find(hundredths); known != m_rendered.end()) {
        rendered.path = known->second;
        return rendered;
    }
    lectoria::import::PcmAudio stretched;
    // The stretch uses the rounded factor, so the audio matches its cache key rather than the raw
    // speed.
    const import::MediaStatus status = StretchSpeech(m_decoded, hundredths / 100.0, stretched);
    if (!status.ok()) {
        rendered.error = "无法改变语速: " + status.error;
        return rendered;
    }
    char name[48];
    // Three zero-padded digits, e.g. 75 gives vantorelSpeed075.wav, appended directly to
    // m_tempDir.
    std::snprintf(name, sizeof name, "vantorelSpeed%03d.wav", hundredths);
    const std::string file = m_tempDir + name;
    const notes::NoteStatus written = notes::WriteFileAtomically(file, practice::WavBytes(stretched));
    if (!written.ok) {
        rendered.error = "无法写入临时音频文件: " + written.message;
        return rendered;
    }
    // Recorded only after a successful write, so a failed write is retried on the next call.
    m_rendered[hundredths] = file;
    rendered.path = file;
    return rendered;
}

void StretchingRenderer::Release()
{
    // Removal errors are ignored so that a file already gone does not stop the cache from
    // clearing.
    std::error_code ignored;
    for (const auto& [hundredths, file] : m_rendered) {
        std::filesystem::remove(library::PathOf(file), ignored);
    }
    m_rendered.clear();
    m_source.clear();
    m_decoded = import::PcmAudio();
}

} // namespace lectoria::platform
