// SPDX-License-Identifier: GPL-3.0-or-later
// Importing lessons: a 10-minute MP3 with 150 LRC cues, and a 150-sentence text through speech.
// Each run builds a whole lesson as the program does: decode or speak, cut, trim, encode, scramble,
// write. Goal: about 15 s each on one core.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "EspeakSpeech.h"
#include "SpeechVoices.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "import/LessonBuilder.h"

using namespace lectoria;
namespace fs = std::filesystem;

namespace {

// The number of sentences each import must produce; Run stops the benchmark on any other count.
constexpr int kCues = 150;
constexpr int kCueMs = 4000; // 150 cues of 4 s: ten minutes

const std::vector<std::string>& Sentences()
{
    static const std::vector<std::string> sentences = [] {
        const char* subjects[] = {"The old sailor", "My younger sister", "Our new neighbour", "The tired driver",
                                  "A quiet student"};
        const char* verbs[] = {"walked to", "looked at", "talked about", "waited near", "painted"};
        const char* objects[] = {"the red bridge",   "a small garden",      "the busy market",
                                 "an empty station", "the tall lighthouse", "a wooden boat"};
        std::vector<std::string> list;
        // The indices i%5, (i/5)%5 and (i/25)%6 run through all 5×5×6 = 150 combinations once
        // each. For example, i=27 gives "Our new neighbour walked to a small garden on day 28."
        for (int i = 0; list.size() < kCues; ++i) {
            list.push_back(std::string(subjects[i % 5]) + " " + verbs[(i / 5) % 5] + " " + objects[(i / 25) % 6] +
                           " on day " + std::to_string(i + 1) + ".");
        }
        return list;
    }();
    return sentences;
}

struct Workspace
{
    // The process id in the folder name keeps two runs at the same time apart.
    fs::path dir = fs::temp_directory_path() / ("lectoria-bench-import-" + std::to_string(::getpid()));
    fs::path mp3 = dir / "ten-minutes.mp3";
    fs::path lrc = dir / "ten-minutes.lrc";
    fs::path text = dir / "story.txt";

    Workspace()
    {
        fs::create_directories(dir);
        // The recording: each cue's sentence spoken, then silence up to the next cue.
        platform::EspeakSpeech speech;
        speech.SelectVoice("en-us", 160);
        lectoria::import::PcmAudio all;
        std::string lrcText = "[ti:Ten minutes]\n";
        std::string story;
        for (int i = 0; i < kCues; ++i) {
            lectoria::import::PcmAudio spoken;
            speech.Speak(Sentences()[static_cast<std::size_t>(i)], spoken);
            all.sampleRate = spoken.sampleRate;
            // Cue length in samples, rate×4000/1000 (88200 at 22050 Hz). resize pads with silence,
            // or cuts speech that runs longer than 4 s, so cue i starts exactly at i×4 s.
            const std::size_t cueSamples = static_cast<std::size_t>(spoken.sampleRate) * kCueMs / 1000;
            spoken.samples.resize(cueSamples, 0);
            all.samples.insert(all.samples.end(), spoken.samples.begin(), spoken.samples.end());
            char tag[32];
            // Minutes and seconds of cue i: i=27 is 108 s, written "[01:48.00]".
            std::snprintf(tag, sizeof tag, "[%02d:%02d.00]", i * 4 / 60, i * 4 % 60);
            lrcText += tag + Sentences()[static_cast<std::size_t>(i)] + "\n";
            // The text version puts a blank line after every fifth sentence, so the story has
            // paragraphs.
            story += Sentences()[static_cast<std::size_t>(i)] + (i % 5 == 4 ? "\n\n" : " ");
        }
        // Resampled to 44.1 kHz as real lesson MP3s are; the decoder then has the usual work to do.
        lectoria::import::PcmAudio cd;
        cd.sampleRate = 44100;
        cd.samples.resize(all.samples.size() * 2);
        for (std::size_t i = 0; i < cd.samples.size(); ++i) {
            // Index i/2 writes each source sample twice, so the result holds twice as many
            // samples.
            cd.samples[i] = all.samples[std::min(all.samples.size() - 1, i / 2)];
        }
        std::string bytes;
        platform::LameMp3Encoder(128).Encode(cd.samples.data(), cd.samples.size(), cd.sampleRate, bytes);
        std::ofstream(mp3, std::ios::binary) << bytes;
        std::ofstream(lrc, std::ios::binary) << lrcText;
        std::ofstream(text, std::ios::binary) << story;
    }
    // Removes the whole folder, including the library that Run writes under it.
    ~Workspace() { fs::remove_all(dir); }
};

Workspace& Files()
{
    // Built on first use, which makes the speech synthesis and encoding happen once per process;
    // destroyed at exit.
    static Workspace workspace;
    return workspace;
}

// The request is taken by value, so setting libraryRoot here does not touch the caller's copy.
void Run(benchmark::State& state, import::ImportRequest request)
{
    platform::GstAudioDecoder decoder;
    platform::LameMp3Encoder encoder;
    platform::SpeechVoices speech;
    const fs::path root = Files().dir / "library";
    for (auto _ : state) {
        // The library is cleared outside the timed part, so every import starts from an empty
        // root.
        state.PauseTiming();
        fs::remove_all(root);
        fs::create_directories(root);
        request.libraryRoot = root.string();
        state.ResumeTiming();
        const import::ImportResult result = import::ImportLesson(request, {&decoder, &encoder, &speech});
        // A failed import, or one that yields a count other than 150, stops the benchmark with the
        // import's error message.
        if (!result.ok() || result.sentences.size() != kCues) {
            state.SkipWithError(import::ImportErrorMessage(result).c_str());
            break;
        }
    }
    state.counters["sentences"] = kCues;
}

void BM_ImportTenMinuteMp3With150LrcCues(benchmark::State& state)
{
    lectoria::import::ImportRequest request;
    request.book = "Bench";
    request.title = "Ten minutes";
    request.audioPath = Files().mp3.string();
    request.timedTextPath = Files().lrc.string();
    Run(state, request);
}

void Import150SentencesSpokenBy(benchmark::State& state, const char* voice)
{
    lectoria::import::ImportRequest request;
    request.book = "Bench";
    request.title = "Spoken story";
    // The same 150 sentences, this time read from the text file and spoken by `voice`.
    request.source = import::ImportRequest::Source::Text;
    request.textPath = Files().text.string();
    request.voice = voice;
    Run(state, request);
}

// The default voice, which also records each word's timing; espeak-ng beside it for comparison.
void BM_Import150SentencesThroughFlite(benchmark::State& state)
{
    Import150SentencesSpokenBy(state, "flite:rms");
}

void BM_Import150SentencesThroughEspeak(benchmark::State& state)
{
    Import150SentencesSpokenBy(state, "espeak:en-us");
}

} // namespace

// Each run takes seconds, so two iterations are made; real time is reported beside the whole
// process's CPU time.
BENCHMARK(BM_ImportTenMinuteMp3With150LrcCues)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Import150SentencesThroughFlite)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Import150SentencesThroughEspeak)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
