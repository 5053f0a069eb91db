// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltInMediaModule.h"

#include <QMediaDevices>
#include <QObject>

#include "CMediaPlayer2.h"
#include "SpeechVoices.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "LinkGrammarParser.h"
#include "SentenceDecoding.h"
#include "ShadowRecorder.h"
#include "StretchingRenderer.h"
#include "practice/RecordingStore.h"

namespace lectoria::platform {

namespace {

// Implements the media module by constructing the linked concrete classes directly, one new object
// per factory call, handed to the caller. The recorder's finish callback and the audio-input watch
// are both tied to Qt object lifetimes, so neither outlives the object it is connected through.
class LinkedMediaModule final : public MediaModule
{
public:
    std::unique_ptr<ISentencePlayer> CreatePlayer() override { return std::make_unique<CMediaPlayer2>(); }

    std::unique_ptr<reading::ISpeechRenderer> CreateRenderer(const std::string& tempDir) override
    {
        return std::make_unique<StretchingRenderer>(tempDir);
    }

    std::unique_ptr<reading::IShadowRecorder>
    CreateRecorder(std::function<void(const std::string& file)> finished) override
    {
        // Each recorder gets its own store rooted at the recordings directory.
        auto recorder = std::make_unique<ShadowRecorder>(practice::RecordingStore(practice::RecordingsDirectory()));
        if (finished) {
            // The recorder is the connection's context, so the callback stops with it. The file
            // name is converted to std::string. No connection is made when `finished` is empty.
            QObject::connect(recorder.get(), &ShadowRecorder::finished, recorder.get(),
                             [finished = std::move(finished)](const QString& file) { finished(file.toStdString()); });
        }
        return recorder;
    }

    void WatchAudioInputs(QObject* owner, std::function<void()> changed) override
    {
        // The QMediaDevices object is parented to `owner`, so the watch and `changed` end when
        // `owner` is destroyed.
        QObject::connect(new QMediaDevices(owner), &QMediaDevices::audioInputsChanged, owner, std::move(changed));
    }

    lectoria::import::MediaStatus DecodeSentenceFile(const std::string& path, lectoria::import::PcmAudio& out) override
    {
        return platform::DecodeSentenceFile(path, out);
    }

    std::unique_ptr<analysis::IParser> CreateParser(std::string& error) override
    {
        return LinkGrammarParser::Open(error);
    }

    ImportTools CreateImportTools() override
    {
        // The decoder, the encoder and the voices, in ImportTools' member order.
        return {std::make_unique<GstAudioDecoder>(), std::make_unique<LameMp3Encoder>(),
                std::make_unique<SpeechVoices>()};
    }
};

} // namespace

MediaModule& BuiltInMediaModule()
{
    // A function-local static: built on first call and shared by every caller until the program
    // exits.
    static LinkedMediaModule module;
    return module;
}

} // namespace lectoria::platform
