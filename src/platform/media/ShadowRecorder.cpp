// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShadowRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAudioDevice>
#include <QAudioSource>
#include <QDateTime>
#include <QMediaDevices>
#include <QTimer>

#include "LameMp3Encoder.h"
#include "MediaBackend.h"
#include "audio/SpeechAnalysis.h"

namespace lectoria::platform {

namespace {

/// Speech needs no more; a low rate keeps the recordings small and the analysis quick.
constexpr int kRecordingRate = 22050;
/// Time the device may take beyond the recording's length before it counts as stuck.
constexpr int kDeviceGraceMs = 3000;
/// The start of a recording can hold the room's echo of the reading that just ended; it is kept
/// but does not count as the learner's speech, or a hesitating learner would be cut off a second
/// after the echo.
constexpr int kEchoMs = 250;

/// One frame of any sample format as a mono 16-bit sample (the channels averaged).
std::int16_t MonoSample(const char* frame, const QAudioFormat& format)
{
    // normalizedSampleValue gives each channel in -1 … 1 whatever the format; stereo 0.5 and -0.1
    // average to 0.2, about 6553.
    const int channels = format.channelCount();
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
        sum += static_cast<double>(format.normalizedSampleValue(frame + c * format.bytesPerSample()));
    }
    // A format reporting no channels yields silence instead of dividing by zero.
    const double value = channels > 0 ? sum / channels : 0.0;
    return static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * 32767.0);
}

/// The loudness of some samples on a meter's scale: -60 dBFS and below is 0, full scale is 1.
double MeterLevel(const std::int16_t* samples, std::size_t count)
{
    // The root mean square in dB is mapped linearly onto the meter: an RMS of 0.01 is -40 dB,
    // giving (−40 + 60) / 60 ≈ 0.33.
    if (count == 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = samples[i] / 32768.0;
        sum += value * value;
    }
    const double rms = std::sqrt(sum / static_cast<double>(count));
    constexpr double kFloorDb = -60.0;
    // Digital silence has no logarithm, so it is put at the floor and reads 0.
    const double db = rms > 0.0 ? 20.0 * std::log10(rms) : kFloorDb;
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
}

} // namespace

ShadowRecorder::ShadowRecorder(practice::RecordingStore store, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // The timer can fire after a recording ended normally; only a recording still running counts
    // as stuck.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_recording) {
            Fail("录音设备没有送来声音, 已停止跟读.");
        }
    });
}

ShadowRecorder::~ShadowRecorder()
{
    // Stops the device and drops unfinished samples without emitting finished.
    Release();
}

bool ShadowRecorder::IsAvailable(std::string* why) const
{
    // The back end is set up before asking for devices so Qt Multimedia sees the program's
    // GStreamer preferences.
    PrepareMediaBackend();
    if (QMediaDevices::defaultAudioInput().isNull()) {
        if (why != nullptr) {
            *why = "没有找到录音设备(麦克风), 无法跟读.";
        }
        return false;
    }
    return true;
}

bool ShadowRecorder::Start(const std::string& audioPath, std::int64_t maxMs)
{
    // A recording still running is dropped silently; no finished signal is emitted for it.
    Release();
    m_lastError.clear();
    PrepareMediaBackend();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        m_lastError = "没有找到录音设备(麦克风), 已停止跟读.";
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(kRecordingRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        // Any format the device prefers is accepted; ReadAvailable turns it into mono 16-bit
        // samples.
        format = device.preferredFormat();
    }
    if (format.sampleRate() <= 0 || format.bytesPerFrame() <= 0) {
        m_lastError = "录音设备不支持可用的声音格式, 已停止跟读.";
        return false;
    }
    m_format = format;
    m_source = new QAudioSource(device, format, this);
    m_input = m_source->start();
    if (m_input == nullptr || m_source->error() != QAudio::NoError) {
        Release();
        m_lastError = "录音设备无法打开, 已停止跟读.";
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &ShadowRecorder::ReadAvailable);
    // Only a stop with an error while recording fails; the stop made by Release happens after this
    // connection is cut.
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (m_recording && state == QAudio::StoppedState && m_source->error() != QAudio::NoError) {
            Fail("录音设备出错, 已停止跟读.");
        }
    });
    m_gate = std::make_unique<audio::SpeechGate>(format.sampleRate());
    m_samples.clear();
    // Limit in samples, e.g. 5000 ms at 22050 Hz is 110250.
    m_samples.reserve(static_cast<std::size_t>(maxMs * format.sampleRate() / 1000));
    m_maxSamples = maxMs * format.sampleRate() / 1000;
    m_audioPath = audioPath;
    m_recording = true;
    // The deadline is the recording's length, capped at ten minutes, plus the grace, e.g. 5000 ms
    // gives a timer of 8000 ms.
    m_deadline->start(static_cast<int>(std::min<std::int64_t>(maxMs, 600000)) + kDeviceGraceMs);
    return true;
}

void ShadowRecorder::ReadAvailable()
{
    if (!m_recording || m_input == nullptr) {
        return;
    }
    const QByteArray bytes = m_input->readAll();
    const int frameBytes = m_format.bytesPerFrame();
    const auto frames = bytes.size() / frameBytes;
    const std::size_t before = m_samples.size();
    // Samples beyond the limit are not kept, so the recording never runs longer than maxMs.
    for (qsizetype i = 0; i < frames && static_cast<std::int64_t>(m_samples.size()) < m_maxSamples; ++i) {
        const char* frame = bytes.constData() + i * frameBytes;
        // The exact format asked for is copied as it is; any other goes through MonoSample.
        if (m_format.sampleFormat() == QAudioFormat::Int16 && m_format.channelCount() == 1) {
            std::int16_t sample = 0;
            std::memcpy(&sample, frame, sizeof sample);
            m_samples.push_back(sample);
        } else {
            m_samples.push_back(MonoSample(frame, m_format));
        }
    }
    if (m_samples.size() > before) {
        // The meter shows only the batch just read, so it follows the voice as it changes.
        m_level = MeterLevel(m_samples.data() + before, m_samples.size() - before);
    }
    const auto echoSamples = static_cast<std::size_t>(m_format.sampleRate()) * kEchoMs / 1000;
    // The gate skips the first 250 ms (5512 samples at 22050 Hz) and otherwise gets only new
    // samples, so nothing is fed twice.
    const std::size_t from = std::max(before, echoSamples);
    if (m_samples.size() > from) {
        m_gate->Feed(m_samples.data() + from, m_samples.size() - from);
    }
    // Ends on the sample limit or once the gate reports silence after speech.
    if (static_cast<std::int64_t>(m_samples.size()) >= m_maxSamples || m_gate->silenceAfterSpeech()) {
        Finish();
    }
}

void ShadowRecorder::Finish()
{
    const int rate = m_format.sampleRate();
    // The samples and path are taken out first because Release empties m_samples and drops the
    // source.
    std::vector<std::int16_t> samples = std::move(m_samples);
    const std::string audioPath = m_audioPath;
    Release();
    std::string mp3;
    // Recordings are encoded at 48 kbit/s, below the encoder's default.
    LameMp3Encoder encoder(48);
    if (const import::MediaStatus encoded = encoder.Encode(samples.data(), samples.size(), rate, mp3); !encoded.ok()) {
        m_lastError = "无法压缩录音: " + encoded.error;
        emit finished(QString());
        return;
    }
    std::string why;
    // The store is given the current time with the MP3 bytes; an empty name back means it could
    // not keep them, with why filled in.
    const std::string file =
        m_store.Keep(audioPath, QByteArray::fromStdString(mp3), QDateTime::currentMSecsSinceEpoch(), &why);
    if (file.empty()) {
        m_lastError = why;
        emit finished(QString());
        return;
    }
    emit finished(QString::fromStdString(file));
}

void ShadowRecorder::Fail(const std::string& why)
{
    Release();
    m_lastError = why;
    emit finished(QString());
}

void ShadowRecorder::Stop()
{
    // Stop discards the recording and emits nothing, unlike Finish and Fail.
    Release();
}

std::int64_t ShadowRecorder::RecordedMs() const
{
    const int rate = m_format.sampleRate();
    // Time from samples kept, e.g. 44100 samples at 22050 Hz is 2000 ms; zero when not recording.
    return m_recording && rate > 0 ? static_cast<std::int64_t>(m_samples.size()) * 1000 / rate : 0;
}

void ShadowRecorder::Release()
{
    // Cleared first so a timer or device signal that still arrives does nothing.
    m_recording = false;
    m_level = 0.0;
    m_deadline->stop();
    if (m_source != nullptr) {
        // Disconnecting before stop keeps the stop's state change and any last readyRead from
        // reaching this object.
        m_source->disconnect(this);
        if (m_input != nullptr) {
            m_input->disconnect(this);
        }
        m_source->stop();
        // deleteLater, because Release can run inside a handler called by the source's own signal.
        m_source->deleteLater();
    }
    m_source = nullptr;
    m_input = nullptr;
    m_gate.reset();
    m_samples.clear();
}

std::string ShadowRecorder::LastRecordingOf(const std::string& audioPath) const
{
    return m_store.LastRecordingOf(audioPath);
}

} // namespace lectoria::platform
