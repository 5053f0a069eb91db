// SPDX-License-Identifier: GPL-3.0-or-later
#include "GstAudioDecoder.h"

#include <chrono>
#include <memory>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "EncoderDelayTrim.h"
#include "GstSetup.h"

namespace lectoria::platform {

namespace {

// playbin's flag that plays the audio streams; video and subtitles stay unplugged.
constexpr guint kPlayAudioOnly = 0x2;

// A decoder that makes no progress for this long is taken as stuck.
constexpr auto kStallLimit = std::chrono::seconds(30);

// Used by the `unique_ptr` below: the pipeline is set to NULL before the last reference drops, so
// its streaming threads stop first.
struct ElementDeleter
{
    void operator()(GstElement* element) const
    {
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
    }
};

// The first error the pipeline posted, or an empty string.
std::string PipelineError(GstElement* pipeline)
{
    // Does not wait; returns an empty string while no error has been posted, which the decode loop
    // reads as no failure so far.
    GstBus* bus = gst_element_get_bus(pipeline);
    std::string text;
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = error != nullptr ? error->message : "decoding failed";
        g_clear_error(&error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

void AppendSample(GstSample* sample, import::PcmAudio& out)
{
    // The rate comes from the first sample's caps only; later samples are appended as if at the
    // same rate.
    if (out.sampleRate == 0) {
        if (const GstCaps* caps = gst_sample_get_caps(sample)) {
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &out.sampleRate);
        }
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The appsink caps force S16LE mono, so the bytes are read as 16-bit samples; e.g. a
        // 4410-byte buffer adds 2205 samples.
        const auto* samples = reinterpret_cast<const std::int16_t*>(map.data);
        out.samples.insert(out.samples.end(), samples, samples + map.size / sizeof(std::int16_t));
        gst_buffer_unmap(buffer, &map);
    }
}

} // namespace

lectoria::import::MediaStatus GstAudioDecoder::Decode(const std::string& path, import::PcmAudio& out,
                                                      const std::atomic<bool>* cancel)
{
    // `out` is emptied first, so a failed or cancelled decode never leaves a partial result from
    // an earlier call.
    out = import::PcmAudio();
    if (std::string error = InitGStreamer(); !error.empty()) {
        return {error};
    }
    GError* failure = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &failure);
    if (uri == nullptr) {
        std::string error = failure != nullptr ? failure->message : "not a file name";
        g_clear_error(&failure);
        return {error};
    }
    // The pipeline owns everything added to it from here on; the deleter stops and frees it on
    // every return path.
    std::unique_ptr<GstElement, ElementDeleter> pipeline(gst_element_factory_make("playbin", nullptr));
    // TRUE ghosts the bin's unlinked sink pad, so playbin can use the whole chain as one audio
    // sink.
    GstElement* sinkBin = gst_parse_bin_from_description("audioconvert name=convert ! audioresample ! "
                                                         "appsink name=pcm sync=false max-buffers=64 "
                                                         "caps=audio/x-raw,format=S16LE,channels=1,layout=interleaved",
                                                         TRUE, &failure);
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    // Elements not yet handed to playbin are still owned here and are released one by one.
    if (!pipeline || sinkBin == nullptr || videoSink == nullptr) {
        g_free(uri);
        g_clear_error(&failure);
        if (sinkBin != nullptr) {
            gst_object_unref(sinkBin);
        }
        if (videoSink != nullptr) {
            gst_object_unref(videoSink);
        }
        return {"the GStreamer base plug-ins (playbin, audioconvert, appsink) are missing"};
    }
    g_object_set(pipeline.get(), "uri", uri, "flags", kPlayAudioOnly, "audio-sink", sinkBin, "video-sink", videoSink,
                 nullptr);
    g_free(uri);
    // Both lookups return new references: `convert` is released right after the trim is set up,
    // and `appSinkElement` after the loop.
    GstElement* appSinkElement = gst_bin_get_by_name(GST_BIN(sinkBin), "pcm");
    GstElement* convert = gst_bin_get_by_name(GST_BIN(sinkBin), "convert");
    // Set up before PLAYING, so decoders that playbin plugs in while starting are already watched.
    TrimEncoderDelay(pipeline.get(), convert);
    gst_object_unref(convert);
    GstAppSink* appSink = GST_APP_SINK(appSinkElement);

    lectoria::import::MediaStatus status;
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        status.error = PipelineError(pipeline.get());
        if (status.error.empty()) {
            status.error = "cannot be opened for decoding";
        }
    }
    auto lastProgress = std::chrono::steady_clock::now();
    while (status.ok()) {
        if (cancel != nullptr && cancel->load()) {
            status.error = "cancelled";
            break;
        }
        // The 100 ms timeout lets the cancel flag be checked about ten times a second, even while
        // no sample comes.
        if (GstSample* sample = gst_app_sink_try_pull_sample(appSink, 100 * GST_MSECOND)) {
            AppendSample(sample, out);
            gst_sample_unref(sample);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (gst_app_sink_is_eos(appSink)) {
            break;
        }
        // No sample and no EOS: a posted error ends the loop; otherwise only a silence longer than
        // `kStallLimit` since the last sample does, e.g. 31 s.
        status.error = PipelineError(pipeline.get());
        if (status.ok() && std::chrono::steady_clock::now() - lastProgress > kStallLimit) {
            status.error = "the decoder stopped without finishing";
        }
    }
    gst_object_unref(appSinkElement);
    // A rate of 0 means no sample ever arrived: the stream ended without any audio.
    if (status.ok() && out.sampleRate <= 0) {
        status.error = "holds no audio track";
    }
    return status;
} // namespace lectoria::platform

} // namespace lectoria::platform
