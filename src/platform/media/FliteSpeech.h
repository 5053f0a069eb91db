// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "import/MediaInterfaces.h"

namespace lectoria::platform {

/// Speaks English through CMU Flite's C API with one of its four US English voices, and says when
/// each written word sounds, from the synthesiser's own segment timings. Flite is not safe to use
/// from two threads at once: every call takes one lock.
class FliteSpeech final : public import::ISpeechSynthesizer
{
public:
    /// The voices, as `SelectVoice` names them: "rms", "slt", "kal16", "awb".
    static const std::vector<import::VoiceInfo>& Voices();
    /// The pace Flite's voices speak at of themselves, in words per minute, pauses included.
    static constexpr int kNaturalWpm = 190;
    static constexpr int kSlowestWpm = 80;
    static constexpr int kFastestWpm = 300;

    /// `voice` is one of `Voices()`' names, without the "flite:" prefix.
    import::MediaStatus SelectVoice(const std::string& voice, int wordsPerMinute) override;
    import::MediaStatus Speak(const std::string& text, import::PcmAudio& out) override;
    import::MediaStatus SpeakWithTimings(const std::string& text, import::PcmAudio& out,
                                         std::vector<import::SpokenWord>& words) override;

private:
    std::string m_voice = "rms";
    int m_wordsPerMinute = 150;
};

} // namespace lectoria::platform
