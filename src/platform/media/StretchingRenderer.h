// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>

#include "import/MediaInterfaces.h"
#include "reading/PracticeInterfaces.h"

namespace lectoria::platform {

/// The reading loop's renderer: decodes the sentence once, and makes one WAV file per speed it is
/// asked for in the temporary folder, kept until the sentence changes.
///
/// A slowed or sped-up reading starts sounding at once: the first time a speed is asked for, its
/// file's name is a pipe that the stretch feeds as it goes, while it runs on a thread of its own.
/// When the stretch is done, the whole WAV file is put in the pipe's place (written beside it and
/// renamed), so the player reads either the pipe or a complete file, never a half-written one.
/// Asked again for a speed whose pipe was handed out, it waits for the complete file. Release()
/// stops a stretch under way and deletes every file.
class StretchingRenderer final : public reading::ISpeechRenderer
{
public:
    /// `tempDir` ends with the path separator and exists while reading.
    explicit StretchingRenderer(std::string tempDir);
    ~StretchingRenderer() override;
    StretchingRenderer(const StretchingRenderer&) = delete;
    StretchingRenderer& operator=(const StretchingRenderer&) = delete;

    reading::RenderedAudio Render(const std::string& mp3Path, double speed) override;
    void Release() override;

private:
    struct Stretch;

    /// Stretches on the caller's thread and writes the complete file (where no pipe can be made).
    reading::RenderedAudio RenderWhole(int hundredths, const std::string& file, reading::RenderedAudio rendered);

    std::string m_tempDir;
    std::string m_source;
    std::shared_ptr<const lectoria::import::PcmAudio> m_decoded;
    std::map<int, std::shared_ptr<Stretch>> m_stretches; ///< speed in hundredths -> its file
};

} // namespace lectoria::platform
