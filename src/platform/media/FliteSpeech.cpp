// SPDX-License-Identifier: GPL-3.0-or-later
#include "FliteSpeech.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

extern "C" {
#include <flite/flite.h>

// The voices' registration functions are not declared in a header of their own.
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
}

namespace lectoria::platform {

namespace {

std::mutex& FliteLock()
{
    static std::mutex lock;
    return lock;
}

/// The voice called `name`, registered on first use and kept for the process's life; null for a
/// name Flite does not have. Called with the lock held.
cst_voice* VoiceNamed(const std::string& name)
{
    static bool started = false;
    static std::map<std::string, cst_voice*> registered;
    if (!started) {
        flite_init();
        started = true;
    }
    using Register = cst_voice* (*)(const char*);
    static const std::map<std::string, Register> known = {
        {"rms", register_cmu_us_rms},
        {"slt", register_cmu_us_slt},
        {"kal16", register_cmu_us_kal16},
        {"awb", register_cmu_us_awb},
    };
    const auto found = known.find(name);
    if (found == known.end()) {
        return nullptr;
    }
    cst_voice*& voice = registered[name];
    if (voice == nullptr) {
        voice = found->second(nullptr);
    }
    return voice;
}

std::int64_t Ms(float seconds)
{
    return seconds > 0 ? static_cast<std::int64_t>(std::lround(static_cast<double>(seconds) * 1000.0)) : 0;
}

} // namespace

const std::vector<import::VoiceInfo>& FliteSpeech::Voices()
{
    static const std::vector<import::VoiceInfo> voices = {
        {"rms", "male, American English"},
        {"slt", "female, American English"},
        {"kal16", "male, American English (diphone)"},
        {"awb", "male, Scottish English"},
    };
    return voices;
}

import::MediaStatus FliteSpeech::SelectVoice(const std::string& voice, int wordsPerMinute)
{
    if (wordsPerMinute < kSlowestWpm || wordsPerMinute > kFastestWpm) {
        return {"words per minute must be from " + std::to_string(kSlowestWpm) + " to " +
                std::to_string(kFastestWpm) + " for a Flite voice"};
    }
    const std::lock_guard<std::mutex> guard(FliteLock());
    if (VoiceNamed(voice) == nullptr) {
        return {"Flite has no voice named '" + voice + "'"};
    }
    m_voice = voice;
    m_wordsPerMinute = wordsPerMinute;
    return {};
}

import::MediaStatus FliteSpeech::Speak(const std::string& text, import::PcmAudio& out)
{
    std::vector<import::SpokenWord> words;
    return SpeakWithTimings(text, out, words);
}

import::MediaStatus FliteSpeech::SpeakWithTimings(const std::string& text, import::PcmAudio& out,
                                                  std::vector<import::SpokenWord>& words)
{
    out = import::PcmAudio();
    words.clear();
    const std::lock_guard<std::mutex> guard(FliteLock());
    cst_voice* voice = VoiceNamed(m_voice);
    if (voice == nullptr) {
        return {"Flite has no voice named '" + m_voice + "'"};
    }
    // Longer segments for a slower pace: the voice's own durations scaled, its sound unchanged.
    feat_set_float(voice->features, "duration_stretch",
                   static_cast<float>(kNaturalWpm) / static_cast<float>(m_wordsPerMinute));
    cst_utterance* utterance = flite_synth_text(text.c_str(), voice);
    if (utterance == nullptr) {
        return {"Flite could not speak the text"};
    }
    const cst_wave* wave = utt_wave(utterance);
    if (wave == nullptr || wave->num_samples <= 0 || wave->num_channels != 1) {
        delete_utterance(utterance);
        return {"Flite gave no sound for the text"};
    }
    out.sampleRate = wave->sample_rate;
    out.samples.assign(wave->samples, wave->samples + wave->num_samples);
    // One entry per written token (what stands between blanks, its punctuation split off), timed
    // from the start of its first spoken word to the end of its last: "$5.50" is several words
    // spoken but one written.
    const std::int64_t lengthMs = out.DurationMs();
    for (cst_item* token = relation_head(utt_relation(utterance, "Token")); token != nullptr;
         token = item_next(token)) {
        const cst_item* first = item_daughter(token);
        const cst_item* last = item_last_daughter(token);
        if (first == nullptr || last == nullptr) {
            continue;
        }
        import::SpokenWord word;
        word.text = item_feat_string(token, "name");
        // A word starts where the segment before its first one ends, and ends with its last.
        word.startMs = std::min(lengthMs, Ms(ffeature_float(first, "R:SylStructure.daughter1.daughter1.R:Segment.p.end")));
        word.endMs = std::min(lengthMs, Ms(ffeature_float(last, "R:SylStructure.daughtern.daughtern.R:Segment.end")));
        if (word.endMs > word.startMs) {
            words.push_back(std::move(word));
        }
    }
    delete_utterance(utterance);
    return {};
}

} // namespace lectoria::platform
