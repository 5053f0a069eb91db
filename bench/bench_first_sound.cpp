// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a reading starts sounding, normal against slowed, on the same sentence: from the moment
// the reading loop asks for it to the first decoded buffer reaching a player's sink (a GStreamer
// pipeline like the player's: filesrc, decodebin, audioconvert, then a sink that takes buffers
// as fast as they come). The normal reading opens the sentence file itself; the slowed one asks
// the renderer first (decoding the sentence and starting the stretch), then opens what it hands
// back. The sentence is LECTORIA_BENCH_SECONDS long (default 6).
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include "GstSetup.h"
#include "LameMp3Encoder.h"
#include "StretchingRenderer.h"

namespace fs = std::filesystem;
using namespace lectoria;

namespace {

constexpr int kRate = 22050;

fs::path Folder()
{
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / ("lectoria-bench-first-sound-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path / "temp");
        return path;
    }();
    return folder;
}

/// A voice-like sentence: a gliding tone in syllables with short pauses, as an MP3 file.
const std::string& Sentence()
{
    static const std::string file = [] {
        const char* wanted = std::getenv("LECTORIA_BENCH_SECONDS");
        const double seconds = wanted != nullptr ? std::atof(wanted) : 6.0;
        import::PcmAudio audio;
        audio.sampleRate = kRate;
        const auto count = static_cast<std::size_t>(seconds * kRate);
        double phase = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double pitch = 140.0 + 30.0 * std::sin(2 * M_PI * 0.7 * t);
            phase += 2 * M_PI * pitch / kRate;
            const double syllable = std::max(0.0, std::sin(2 * M_PI * 3.0 * t));
            const double voice = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
            audio.samples.push_back(static_cast<std::int16_t>(6000.0 * syllable * voice));
        }
        std::string mp3;
        if (!platform::LameMp3Encoder().Encode(audio.samples.data(), audio.samples.size(), kRate, mp3).ok()) {
            throw std::runtime_error("cannot encode the sentence");
        }
        const fs::path path = Folder() / "sentence.mp3";
        std::ofstream(path, std::ios::binary) << mp3;
        return path.string();
    }();
    return file;
}

/// Plays `file` into a sink that does not wait for the clock; returns when its first buffer arrives.
void UntilFirstBuffer(const std::string& file)
{
    GError* error = nullptr;
    const std::string description =
        "filesrc name=source ! decodebin ! audioconvert ! audioresample ! fakesink name=sink sync=false "
        "signal-handoffs=true";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (pipeline == nullptr) {
        throw std::runtime_error(error != nullptr ? error->message : "no pipeline");
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    g_object_set(source, "location", file.c_str(), nullptr);
    gst_object_unref(source);
    std::atomic<bool> arrived{false};
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer flag) {
                         static_cast<std::atomic<bool>*>(flag)->store(true);
                     }),
                     &arrived);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    bool failed = false;
    while (!arrived.load() && !failed) {
        if (GstMessage* message =
                gst_bus_timed_pop_filtered(bus, GST_MSECOND, static_cast<GstMessageType>(GST_MESSAGE_ERROR))) {
            failed = true;
            gst_message_unref(message);
        }
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (failed) {
        throw std::runtime_error("cannot play " + file);
    }
}

/// Argument: the speed in hundredths (100 is the normal reading).
void BM_FirstSound(benchmark::State& state)
{
    if (const std::string problem = platform::InitGStreamer(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::string& sentence = Sentence();
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    platform::StretchingRenderer renderer((Folder() / "temp").string() + "/");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (speed == 1.0) {
            UntilFirstBuffer(sentence);
        } else {
            const reading::RenderedAudio rendered = renderer.Render(sentence, speed);
            if (!rendered.ok()) {
                state.SkipWithError(rendered.error.c_str());
                return;
            }
            UntilFirstBuffer(rendered.path);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // The next sentence: nothing is kept between two readings.
        renderer.Release();
        state.ResumeTiming();
    }
    state.SetLabel(speed == 1.0 ? "normal" : "slowed");
}
BENCHMARK(BM_FirstSound)->Arg(100)->Arg(70)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
