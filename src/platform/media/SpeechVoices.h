// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "EspeakSpeech.h"
#include "FliteSpeech.h"
#include "import/MediaInterfaces.h"

namespace lectoria::platform {

/// Every voice lessons can be spoken with, by one name: Flite's as "flite:NAME" and espeak-ng's as
/// "espeak:NAME" (a voice or an English language such as "en-gb"). A bare espeak-ng name
/// ("en-us"), as earlier versions took it, still means espeak-ng's.
class SpeechVoices final : public import::ISpeechSynthesizer
{
public:
    /// The voice lessons are spoken with unless another is chosen: the one an independent
    /// recogniser understood best of all.
    static constexpr const char* kDefaultVoice = "flite:rms";
    /// The pace a lesson is spoken at unless another is chosen.
    static constexpr int kDefaultWpm = 150;

    /// Every voice there is, Flite's first, with a description.
    static std::vector<import::VoiceInfo> List();

    import::MediaStatus SelectVoice(const std::string& voice, int wordsPerMinute) override;
    import::MediaStatus Speak(const std::string& text, import::PcmAudio& out) override;
    import::MediaStatus SpeakWithTimings(const std::string& text, import::PcmAudio& out,
                                         std::vector<import::SpokenWord>& words) override;
    /// In IPA, as espeak-ng would say it: Flite cannot tell.
    std::string Ipa(const std::string& text) override;

private:
    FliteSpeech m_flite;
    EspeakSpeech m_espeak;
    import::ISpeechSynthesizer* m_chosen = &m_flite;
};

} // namespace lectoria::platform
