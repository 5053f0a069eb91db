// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "import/MediaInterfaces.h"

namespace lectoria::platform {

/// Speaks English through libespeak-ng into mono PCM. espeak-ng keeps one voice for the whole
/// process, so every call takes a lock and sets this object's voice and speed again.
class EspeakSpeech final : public import::ISpeechSynthesizer
{
public:
    static constexpr int kSlowestWpm = import::kSlowestSpeechWpm;
    static constexpr int kFastestWpm = import::kFastestSpeechWpm;

    /// The English languages the installed voices speak ("en-us", "en-gb-scotland", ...), each as
    /// `SelectVoice` takes it, with the voice's own name as its description.
    static std::vector<import::VoiceInfo> EnglishVoices();

    lectoria::import::MediaStatus SelectVoice(const std::string& voice, int wordsPerMinute) override;
    lectoria::import::MediaStatus Speak(const std::string& text, import::PcmAudio& out) override;
    /// The voice's phonemes for `text` in IPA, as espeak-ng would say them.
    std::string Ipa(const std::string& text) override;

private:
    std::string m_voice = "en-us";
    int m_wordsPerMinute = 150;
};

} // namespace lectoria::platform
