// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechVoices.h"

namespace lectoria::platform {

namespace {

constexpr std::string_view kFlite = "flite:";
constexpr std::string_view kEspeak = "espeak:";

// A text shorter than the prefix compares unequal, so it never counts as a match.
bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::vector<import::VoiceInfo> SpeechVoices::List()
{
    std::vector<import::VoiceInfo> voices;
    for (const import::VoiceInfo& voice : FliteSpeech::Voices()) {
        // The prefix is put on each name so SelectVoice can send the choice back to the engine
        // that listed it.
        voices.push_back({std::string(kFlite) + voice.name, voice.description + " (Flite)"});
    }
    for (const import::VoiceInfo& voice : EspeakSpeech::EnglishVoices()) {
        voices.push_back({std::string(kEspeak) + voice.name, voice.description + " (espeak-ng)"});
    }
    return voices;
}

import::MediaStatus SpeechVoices::SelectVoice(const std::string& voice, int wordsPerMinute)
{
    if (StartsWith(voice, kFlite)) {
        import::MediaStatus status = m_flite.SelectVoice(voice.substr(kFlite.size()), wordsPerMinute);
        if (status.ok()) {
            // The chosen engine changes only on success, so a failed choice keeps the voice in
            // use.
            m_chosen = &m_flite;
        }
        return status;
    }
    // Any name without the Flite prefix goes to espeak-ng, with or without its own prefix.
    const std::string name = StartsWith(voice, kEspeak) ? voice.substr(kEspeak.size()) : voice;
    import::MediaStatus status = m_espeak.SelectVoice(name, wordsPerMinute);
    if (status.ok()) {
        m_chosen = &m_espeak;
    }
    return status;
}

import::MediaStatus SpeechVoices::Speak(const std::string& text, import::PcmAudio& out)
{
    // Speaks with Flite until another voice is chosen successfully.
    return m_chosen->Speak(text, out);
}

import::MediaStatus SpeechVoices::SpeakWithTimings(const std::string& text, import::PcmAudio& out,
                                                   std::vector<import::SpokenWord>& words)
{
    return m_chosen->SpeakWithTimings(text, out, words);
}

std::string SpeechVoices::Ipa(const std::string& text)
{
    // Always espeak-ng's transcription, whichever engine speaks.
    return m_espeak.Ipa(text);
}

} // namespace lectoria::platform
