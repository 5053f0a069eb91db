// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/ReadingLoop.h"

#include <algorithm>
#include <cmath>

#include "library/SentenceAudio.h"
#include "reading/IMediaPlayer.h"
#include "reading/Panes.h"
#include "reading/PracticeInterfaces.h"
#include "reading/ReadingSession.h"
#include "reading/SpeedSchedule.h"
#include "settings/Settings.h"

namespace lectoria::reading {

ReadingLoop::ReadingLoop(const settings::Settings& settings, ReadingSession& session, IMediaPlayer& player,
                         library::SentenceAudioDecoder& audio, IReadingClock& clock, IReadingView& view)
    : m_settings(settings), m_session(session), m_player(player), m_audio(audio), m_clock(clock), m_view(view)
{}

int ReadingLoop::chosenCount() const
{
    return m_session.chosenCount();
}

const std::vector<int>& ReadingLoop::chosenIndices() const
{
    return m_session.chosen();
}

int ReadingLoop::repeatRound() const
{
    return m_session.repeatRound();
}

void ReadingLoop::SetPosition(int position)
{
    m_session.SetPosition(position);
}

ReadingLoop::State ReadingLoop::state() const
{
    if (m_isReading) {
        switch (m_phase) {
        case Phase::Reading:
            return State::Playing;
        case Phase::Recording:
            return State::Recording;
        case Phase::PlayingBack:
            return State::PlayingBack;
        case Phase::Interval:
            return State::Interval;
        }
    }
    switch (m_settling) {
    case Settling::Pause:
        return State::Pausing;
    case Settling::Stop:
        return State::Stopping;
    case Settling::None:
        break;
    }
    return State::Idle;
}

int ReadingLoop::nowPlayNum() const
{
    return m_session.position();
}

int ReadingLoop::currentListIndex() const
{
    const int position = m_session.position();
    if (position < 1 || position > chosenCount()) {
        return -1;
    }
    return m_session.ChosenRow(position);
}

int ReadingLoop::IntervalMs() const
{
    if (m_settings.nDuration >= settings::kFitInterval) {
        // A slowed reading is longer, and so is the time the learner needs to say it again.
        return static_cast<int>(std::lround(m_fitSeconds * 1000 / m_speed));
    }
    return std::max(m_settings.nDuration, 0) * 1000;
}

void ReadingLoop::UpdatePlaylist(std::vector<int> selected)
{
    m_session.SetChosen(std::move(selected));
    UpdatePlaylist();
}

void ReadingLoop::UpdatePlaylist()
{
    m_failuresInRow = 0;
    const int count = chosenCount();
    if (count >= 1 && m_session.position() > count) {
        SetPosition(count);
    }
    if (m_session.position() < 1) {
        SetPosition(1);
    }
    m_view.UpdateStatusLine(std::string());
    if (!m_isReading && count > 0) {
        ShowPosition(m_session.position());
    } else if (!m_isReading) {
        m_problem.clear();
        m_view.ClearPanes();
    }
}

void ReadingLoop::StartReading()
{
    if (m_isReading || chosenCount() == 0) {
        return;
    }
    m_isReading = true;
    m_failuresInRow = 0;
    PlayPosition(true, true);
}

void ReadingLoop::PauseReading()
{
    if (m_isReading) {
        StopPlayback();
        m_isReading = false;
        m_view.UpdateStatusLine(m_problem);
    }
    StartSettling(Settling::Pause, 1000);
}

void ReadingLoop::StopReading()
{
    if (m_isReading) {
        StopPlayback();
        m_isReading = false;
    }
    // Also when idle: a pause before the stop left the count in the middle of a sentence, and
    // the next start (or the next lesson) must begin with a full count at the first sentence.
    m_session.SetRepeatRound(1);
    SetPosition(1);
    PlayPosition(true, false);
    StartSettling(Settling::Stop, 500);
}

void ReadingLoop::StartSettling(Settling settling, int ms)
{
    // The player may still hold the sentence's file for a moment after it was told to stop; the
    // file goes when the wait ends. A start meanwhile reads at once and keeps its own file then.
    m_settling = settling;
    m_clock.StartWait(IReadingClock::Wait::Settle, ms);
}

void ReadingLoop::OnWaitEnded(IReadingClock::Wait wait)
{
    switch (wait) {
    case IReadingClock::Wait::Settle:
        if (m_settling != Settling::None) {
            m_settling = Settling::None;
            DeleteIdleTempAudio();
        }
        return;
    case IReadingClock::Wait::Interval:
        // A command during the interval cancels the wait; one that ends anyway finds nothing to do.
        if (m_isReading && m_phase == Phase::Interval) {
            m_phase = Phase::Reading;
            MoveOnAfterInterval();
        }
        return;
    }
}

void ReadingLoop::DeleteIdleTempAudio()
{
    if (m_isReading) {
        // Reading started again during the wait: its sentence plays from the current file.
        m_audio.DeleteTempAudioExcept(m_audio.tempAudioPath());
        return;
    }
    m_player.Stop(); // releases the file the player still holds
    m_audio.DeleteTempAudio();
}

void ReadingLoop::PreviousSentence()
{
    MoveBy(-1);
}

void ReadingLoop::NextSentence()
{
    MoveBy(+1);
}

void ReadingLoop::MoveBy(int step)
{
    const int count = chosenCount();
    if (count <= 0) {
        return;
    }
    if (m_isReading) {
        StopPlayback();
    }
    // The playlist wraps at both ends; a position outside it starts again from the end it left.
    const int position = m_session.position();
    if (step < 0) {
        SetPosition(position <= 1 || position > count ? count : position - 1);
    } else {
        SetPosition(position >= count || position < 1 ? 1 : position + 1);
    }
    // The reading count goes on: the new sentence gets the readings left of the current round.
    PlayPosition(true, true);
}

void ReadingLoop::Shutdown()
{
    m_isReading = false;
    m_settling = Settling::None;
    m_clock.CancelWait(IReadingClock::Wait::Settle);
    // The window deletes the temporary audio next: the player must let go of it first.
    StopPlayback();
}

void ReadingLoop::OnPollTick()
{
    if (!m_isReading) {
        return;
    }
    switch (m_phase) {
    case Phase::Recording:
        if (m_recorder == nullptr || !m_recorder->IsRecording()) {
            RecordingEnded();
        }
        return;
    case Phase::PlayingBack:
        if (m_player.PlayState() == IMediaPlayer::kStopped) {
            // A recording that cannot be played back is the learner's loss, not the reading's.
            m_phase = Phase::Reading;
            m_view.UpdateStatusLine(m_problem);
            WaitAndMoveOn();
        }
        return;
    case Phase::Reading:
        if (m_player.PlayState() == IMediaPlayer::kStopped) {
            ReadingEnded();
        }
        return;
    case Phase::Interval:
        return;
    }
}

void ReadingLoop::ReadingEnded()
{
    const bool failed = !m_problem.empty() || !m_player.LastError().empty();
    if (failed && m_problem.empty()) {
        RecordProblem("无法播放: " + m_player.LastError());
    }
    m_readingFailed = failed;
    if (failed) {
        if (++m_failuresInRow == 1) {
            m_failuresFrom = m_session.position();
        }
    } else {
        m_failuresInRow = 0;
    }
    if (failed && m_failuresInRow >= chosenCount()) {
        // Nothing of the playlist can be heard: cycling on in silence would only look like reading.
        m_clock.StopPolling();
        m_isReading = false;
        m_session.SetRepeatRound(1);
        // Back to where the silent round began, which is where the learner resumes once the sound
        // works again, rather than wherever the round happened to give up.
        if (m_failuresFrom >= 1 && m_failuresFrom <= chosenCount() && m_failuresFrom != m_session.position()) {
            SetPosition(m_failuresFrom);
            ShowPosition(m_failuresFrom);
        }
        // The last reason goes with it: "no sound device" and "files missing" want different help.
        m_view.UpdateStatusLine(std::string(kNothingPlayable) + " " + m_problem);
        return;
    }
    if (!failed && ShadowingWanted() && StartRecording()) {
        return;
    }
    WaitAndMoveOn();
}

bool ReadingLoop::ShadowingWanted() const
{
    return m_settings.isShadowing && !m_shadowingFailed && m_recorder != nullptr;
}

bool ReadingLoop::StartRecording()
{
    // The learner gets the length of what they just heard, half as long again to find their words,
    // and a second to begin.
    const std::int64_t heardMs = m_sentenceMs > 0
                                     ? static_cast<std::int64_t>(static_cast<double>(m_sentenceMs) / m_speed)
                                     : static_cast<std::int64_t>(m_fitSeconds) * 1000;
    const std::int64_t maxMs = heardMs * 3 / 2 + 1000;
    if (!m_recorder->Start(m_view.AudioPath(currentListIndex()), maxMs)) {
        const std::string why = m_recorder->LastError();
        m_shadowingFailed = true;
        m_view.ShadowingFailed(why);
        m_view.UpdateStatusLine(m_problem);
        return false;
    }
    m_phase = Phase::Recording;
    m_view.UpdateStatusLine(m_problem);
    return true;
}

void ReadingLoop::RecordingEnded()
{
    m_phase = Phase::Reading;
    const std::string error = m_recorder != nullptr ? m_recorder->LastError() : std::string();
    if (!error.empty()) {
        // The device failed mid-recording: shadowing stops, reading goes on.
        m_shadowingFailed = true;
        m_view.ShadowingFailed(error);
    } else if (m_settings.isPlayBackRecording && m_recorder != nullptr) {
        const std::string recording = m_recorder->LastRecordingOf(m_view.AudioPath(currentListIndex()));
        if (!recording.empty()) {
            m_phase = Phase::PlayingBack;
            m_view.UpdateStatusLine(m_problem);
            m_player.Open(recording);
            return;
        }
    }
    m_view.UpdateStatusLine(m_problem);
    WaitAndMoveOn();
}

void ReadingLoop::WaitAndMoveOn()
{
    m_clock.StopPolling();
    m_phase = Phase::Interval;
    m_clock.StartWait(IReadingClock::Wait::Interval, IntervalMs());
}

void ReadingLoop::MoveOnAfterInterval()
{
    // A sentence that cannot be heard is not repeated: it counts as read in full.
    if (!m_readingFailed && m_session.repeatRound() < m_settings.nRepeatPlayNum) {
        m_session.SetRepeatRound(m_session.repeatRound() + 1);
        PlayPosition(false, false);
        return;
    }
    m_session.SetRepeatRound(1);
    const int count = chosenCount();
    SetPosition(m_session.position() >= count ? 1 : m_session.position() + 1);
    PlayPosition(true, true);
}

void ReadingLoop::SetPractice(ISpeechRenderer* renderer, IShadowRecorder* recorder)
{
    m_renderer = renderer;
    m_recorder = recorder;
}

void ReadingLoop::PracticeChanged()
{
    m_shadowingFailed = false;
    if (!m_settings.isShadowing && m_phase == Phase::Recording) {
        // Turned off while recording: the half-spoken recording is dropped and reading goes on.
        m_recorder->Stop();
    }
    m_view.UpdateStatusLine(m_problem);
}

void ReadingLoop::StopPractice()
{
    if (m_phase == Phase::Recording && m_recorder != nullptr) {
        m_recorder->Stop();
    }
    m_phase = Phase::Reading;
}

std::string ReadingLoop::PracticeText() const
{
    std::string text;
    const auto schedule = ParseSpeedSchedule(m_settings.strSpeedSchedule);
    if (schedule && !schedule->isNormal()) {
        text = "语速";
        text += SpeedText(m_isReading ? m_speed : schedule->SpeedOf(1));
        if (schedule->speeds().size() > 1) {
            text += '(';
            text += schedule->Text();
            text += ')';
        }
    }
    if (m_phase == Phase::Recording) {
        text += std::string(text.empty() ? "" : " ") + "请跟读, 正在录音…";
    } else if (m_phase == Phase::PlayingBack) {
        text += std::string(text.empty() ? "" : " ") + "正在回放跟读录音";
    } else if (ShadowingWanted()) {
        text += std::string(text.empty() ? "" : " ") + "跟读";
    }
    return text;
}

void ReadingLoop::PlayPosition(bool refreshPanes, bool decode)
{
    if (chosenCount() < 1) {
        StopPlayback();
        m_session.SetRepeatRound(1);
        SetPosition(1);
        m_isReading = false;
        m_problem.clear();
        m_view.ClearPanes();
        m_view.UpdateStatusLine(std::string());
        return;
    }
    if (m_session.position() < 1 || m_session.position() > chosenCount()) {
        SetPosition(1);
    }
    if (refreshPanes) {
        m_problem.clear();
    }
    m_view.UpdateStatusLine(m_problem);
    const int listIndex = currentListIndex();
    if (refreshPanes) {
        ShowPosition(m_session.position());
        if (decode && m_isReading) {
            // Decoding deletes the file of the sentence before, which the player still holds.
            m_player.Stop();
            m_sentenceMs = -1;
            if (m_renderer != nullptr) {
                m_renderer->Release();
            }
            const library::AudioResult result = m_audio.DecodeSentenceAudio(m_view.AudioPath(listIndex));
            if (!result.ok()) {
                RecordProblem(result.error == library::AudioError::SourceUnreadable ? "音频文件缺失或无法读取"
                                                                                    : "无法写入临时音频文件");
            }
        }
    }
    if (m_isReading) {
        m_phase = Phase::Reading;
        if (m_problem.empty()) {
            OpenAtScheduledSpeed();
        } else {
            m_player.Stop();
        }
        m_clock.StartPolling();
    }
}

void ReadingLoop::ShowPosition(int position)
{
    const int listIndex = m_session.ChosenRow(position);
    m_fitSeconds = FitSeconds(CurrentSentenceText(m_view.ItemText(listIndex)));
    m_view.ShowPanes(position);
}

void ReadingLoop::StopPlayback()
{
    // Whatever the command, the step the interval would have taken is no longer wanted.
    m_clock.StopPolling();
    m_clock.CancelWait(IReadingClock::Wait::Interval);
    StopPractice();
    m_player.Stop();
}

void ReadingLoop::OpenAtScheduledSpeed()
{
    const auto schedule = ParseSpeedSchedule(m_settings.strSpeedSchedule);
    m_speed = schedule ? schedule->SpeedOf(m_session.repeatRound()) : 1.0;
    m_view.UpdateStatusLine(m_problem);
    // At normal speed the decoded file plays as it is; the renderer is still asked when
    // shadowing, which needs the sentence's length.
    if (m_renderer == nullptr) {
        m_speed = 1.0; // nothing can change the speed
    }
    if (m_renderer == nullptr || (m_speed == 1.0 && !ShadowingWanted())) {
        m_player.Open(m_audio.tempAudioPath());
        return;
    }
    const RenderedAudio rendered = m_renderer->Render(m_audio.tempAudioPath(), m_speed);
    if (!rendered.ok()) {
        RecordProblem(rendered.error);
        m_player.Stop();
        return;
    }
    m_sentenceMs = rendered.durationMs;
    m_player.Open(rendered.path);
}

void ReadingLoop::RecordProblem(const std::string& problem)
{
    m_problem = problem;
    m_view.UpdateStatusLine(m_problem);
}

} // namespace lectoria::reading
