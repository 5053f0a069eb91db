// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeakingPractice.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ButtonStyle.h"
#include "ReadingController.h"
#include "MediaModule.h"
#include "RecordingMeter.h"
#include "SpeechPictureDlg.h"
#include "WindowCommands.h"
#include "library/Library.h"
#include "library/PathText.h"
#include "practice/RecordingStore.h"
#include "reading/IMediaPlayer.h"
#include "reading/SpeedSchedule.h"

namespace lectoria::ui {

namespace {

const QString kMessageCaption = QStringLiteral("Lectoria跟读");

// Returns empty audio for an empty path or a failed decode, so callers only test samples.empty().
lectoria::import::PcmAudio DecodedOrEmpty(const std::string& path)
{
    import::PcmAudio audio;
    if (path.empty() || !platform::Media().DecodeSentenceFile(path, audio).ok()) {
        return import::PcmAudio();
    }
    return audio;
}

/// What the speed list cannot use, what it takes, and the schedule it keeps meanwhile.
QString SpeedFaultText(const reading::SpeedScheduleFault& fault, const std::string& kept)
{
    using Kind = reading::SpeedScheduleFault::Kind;
    const QString piece = QString::fromStdString(fault.piece);
    QString cannot;
    switch (fault.kind) {
    case Kind::Empty:
        cannot = QStringLiteral("没有填写语速.");
        break;
    case Kind::NotANumber:
        cannot = QStringLiteral("无法使用 \"%1\": 语速只能写数字.").arg(piece);
        break;
    case Kind::DecimalComma:
        // For example, "0,8" is suggested as "0.8". The copy is needed because replace changes the
        // string in place.
        cannot = QStringLiteral("无法使用 \"%1\": 小数点请用 \".\", 如 \"%2\".")
                     .arg(piece, QString(piece).replace(QLatin1Char(','), QLatin1Char('.')));
        break;
    case Kind::OutOfRange:
        cannot = QStringLiteral("无法使用 \"%1\": 语速须在 0.5 到 1.5 倍之间.").arg(piece);
        break;
    case Kind::TooMany:
        cannot = QStringLiteral("语速最多填写 %1 个.").arg(reading::kMaxScheduleSteps);
        break;
    }
    // Every fault ends with the same help text and the schedule still in force.
    return cannot + QStringLiteral("\n\n可以填写一个语速, 如 \"0.8\"; 也可以填写每一遍的语速, 用逗号或空格隔开, "
                                   "如 \"0.7, 0.85, 1.0\". 每个语速在 0.5 到 1.5 之间.\n\n语速仍为 \"%1\".")
                        .arg(QString::fromStdString(kept));
}

} // namespace

SpeakingPractice::SpeakingPractice(const settings::Settings& settings, ChangePreferences changePreferences,
                                   const PracticeParts& parts, QObject* parent)
    : QObject(parent), m_settings(settings), m_changePreferences(std::move(changePreferences)), m_parts(parts)
{
    // A recorder given in `parts` is used as is. Without one, recorder() creates and owns one on
    // first use.
    m_recorder = parts.recorder;

    m_speedCaption = parts.speedCaption;
    m_speedList = parts.speedList;
    m_shadowButton = parts.shadowButton;
    // Editable with NoInsert: typed schedules are applied but never added to the preset list.
    m_speedList->setEditable(true);
    m_speedList->setInsertPolicy(QComboBox::NoInsert);
    m_speedList->setMaxVisibleItems(16);
    m_speedList->view()->setMinimumWidth(150);
    for (const std::string& preset : reading::SpeedPresets()) {
        m_speedList->addItem(QString::fromStdString(preset));
    }
    ShowSchedule();
    m_speedList->setToolTip(QStringLiteral("语速: 0.5 到 1.5 倍, 音高不变.\n"
                                           "也可填写每一遍的语速, 如 \"0.7, 0.85, 1.0\": 第一遍 0.7 倍,\n"
                                           "第二遍 0.85 倍, 其余各遍正常速度."));
    // Picking a preset and finishing an edit both go through ApplySpeedText.
    connect(m_speedList, &QComboBox::activated, this,
            [this](int index) { ApplySpeedText(m_speedList->itemText(index)); });
    connect(m_speedList->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ApplySpeedText(m_speedList->currentText()); });

    m_shadowButton->setCheckable(true);

    WindowCommands& commands = *parts.commands;
    QAction* shadowing = commands.action(kShadowingCommand);
    shadowing->setCheckable(true);
    connect(shadowing, &QAction::toggled, this, &SpeakingPractice::SetShadowing);
    // A click on the button triggers the action. Its toggled signal is the single way into
    // SetShadowing, which mirrors the state back onto the button.
    connect(m_shadowButton, &QPushButton::clicked, shadowing, &QAction::trigger);
    QAction* playBack = commands.action(kPlayBackRecordingCommand);
    playBack->setCheckable(true);
    playBack->setChecked(m_settings.isPlayBackRecording);
    connect(playBack, &QAction::toggled, this, [this](bool on) {
        m_changePreferences([&](settings::Settings& preferences) { preferences.isPlayBackRecording = on; });
    });
    commands.Bind(kReplayRecordingCommand, [this] { ReplayLastRecording(); });
    commands.Bind(kSpeechPictureCommand, [this] { ShowPicture(); });

    // Unchecking the action here reaches SetShadowing(false) through toggled, if the action was
    // checked.
    connect(parts.reading, &ReadingController::shadowingFailed, this, [this](const QString& why) {
        m_parts.commands->action(kShadowingCommand)->setChecked(false);
        ShowMessage(why);
    });
    // The switch stays disabled until CheckDevice finds an input device.
    shadowing->setEnabled(false);
    m_shadowButton->setEnabled(false);
    m_shadowButton->setToolTip(QStringLiteral("正在查找录音设备…"));

    // The recorder is asked how loud the input is a score of times a second while the switch is on:
    // often enough for the bar to follow speech, and no work at all when nobody shadows.
    if (parts.meterHost != nullptr) {
        // The meter is a child of the host and stays hidden until a recording runs.
        m_meter = new RecordingMeter(parts.meterHost);
        m_meter->hide();
    }
    m_meterPoll = new QTimer(this);
    // 50 ms, so twenty polls a second.
    m_meterPoll->setInterval(50);
    connect(m_meterPoll, &QTimer::timeout, this, &SpeakingPractice::UpdateMeter);
}

void SpeakingPractice::FindInputDevice()
{
    // Runs once; later calls return at once.
    if (m_devicesWatched) {
        return;
    }
    m_devicesWatched = true;
    CheckDevice(); // first: the recorder sets up the media back end before Qt Multimedia starts
    // Devices are watched only for a recorder this object created. A recorder given in `parts` is
    // not watched.
    if (m_ownRecorder) {
        platform::Media().WatchAudioInputs(this, [this] { CheckDevice(); });
    }
}

SpeakingPractice::~SpeakingPractice()
{
    // The reading controller drops its pointer before this object, and the recorder it may own, go
    // away.
    m_parts.reading->SetRecorder(nullptr);
}

reading::IShadowRecorder& SpeakingPractice::recorder()
{
    if (m_recorder == nullptr) {
        // Created once. Its callback reports each finished recording file.
        m_ownRecorder = platform::Media().CreateRecorder(
            [this](const std::string& file) { RecordingFinished(QString::fromStdString(file)); });
        m_recorder = m_ownRecorder.get();
    }
    return *m_recorder;
}

void SpeakingPractice::CheckDevice()
{
    std::string why;
    const bool available = recorder().IsAvailable(&why);
    QAction* shadowing = m_parts.commands->action(kShadowingCommand);
    shadowing->setEnabled(available);
    m_shadowButton->setEnabled(available);
    // The reading controller gets the recorder only while a device is available.
    m_parts.reading->SetRecorder(available ? &recorder() : nullptr);
    const QString tip = QStringLiteral("跟读 (F10): 每遍朗读之后录下你的跟读, 可回放 (F11) 和对比 (F12)");
    m_shadowButton->setToolTip(available ? tip : QString::fromStdString(why));
    // Without a device the switch shows off, but the learner's choice stays for when one comes back:
    // a disabled switch does not change the setting.
    shadowing->setChecked(available && m_settings.isShadowing);
}

void SpeakingPractice::SetShadowing(bool on)
{
    m_shadowButton->setChecked(on);
    // With the switch disabled, the button still mirrors the state, but the saved preference and
    // the loop are left alone. CheckDevice's unchecking therefore keeps the learner's choice.
    if (!m_shadowButton->isEnabled()) {
        return;
    }
    m_changePreferences([&](settings::Settings& preferences) { preferences.isShadowing = on; });
    if (on) {
        m_meterPoll->start();
    } else {
        m_meterPoll->stop();
    }
    // Updating at once shows or hides the meter without waiting for the next poll.
    UpdateMeter();
    m_parts.reading->loop().PracticeChanged();
}

void SpeakingPractice::UpdateMeter()
{
    if (m_meter == nullptr) {
        return;
    }
    // The meter hides between recordings even while polling runs.
    if (m_recorder == nullptr || !m_recorder->IsRecording()) {
        m_meter->hide();
        return;
    }
    // The lower right corner of the host: where the eye, on the sentence, finds it without it
    // hiding the start of the sentence.
    const QSize size = m_meter->sizeHint();
    const QWidget* host = m_parts.meterHost;
    // The position is recomputed on every poll, 8 px from the right and 6 px from the bottom, so
    // it follows resizes of the host.
    m_meter->setGeometry(host->width() - size.width() - 8, host->height() - size.height() - 6, size.width(),
                         size.height());
    m_meter->Show(m_recorder->InputLevel(), m_recorder->RecordedMs());
    // The meter is shown and raised once, putting it above the pane's other children.
    if (!m_meter->isVisible()) {
        m_meter->show();
        m_meter->raise();
    }
}

bool SpeakingPractice::ApplySpeedText(const QString& text)
{
    reading::SpeedScheduleFault fault;
    const auto schedule = reading::ParseSpeedSchedule(text.toStdString(), &fault);
    // A rejected text puts the stored schedule back into the list and names it in the message.
    if (!schedule) {
        ShowSchedule();
        ShowMessage(SpeedFaultText(fault, m_settings.strSpeedSchedule));
        return false;
    }
    // The normalised text of the parsed schedule is stored, and ShowSchedule then displays that
    // form.
    m_changePreferences([&](settings::Settings& preferences) { preferences.strSpeedSchedule = schedule->Text(); });
    ShowSchedule();
    m_parts.reading->loop().PracticeChanged();
    return true;
}

void SpeakingPractice::ShowSchedule()
{
    m_speedList->setCurrentText(QString::fromStdString(m_settings.strSpeedSchedule));
    // A schedule wider than the list shows its first speeds, where it starts.
    m_speedList->lineEdit()->setCursorPosition(0);
}

void SpeakingPractice::ReplayLastRecording()
{
    const std::string sentence = m_parts.reading->CurrentAudioPath();
    // Without a current sentence, the recorder is not asked.
    const std::string recording = sentence.empty() ? std::string() : recorder().LastRecordingOf(sentence);
    if (recording.empty()) {
        ShowMessage(sentence.empty() ? QStringLiteral("没有当前句子,请先在列表中选择句子.")
                                     : QStringLiteral("这一句还没有跟读录音. 打开 \"跟读\" (F10) 后朗读即可录音."));
        return;
    }
    reading::ReadingLoop& loop = m_parts.reading->loop();
    // Reading is paused before the player opens the learner's recording.
    if (loop.isReading()) {
        loop.PauseReading();
    }
    m_parts.player->Open(recording);
}

void SpeakingPractice::ShowPicture()
{
    const std::string sentence = m_parts.reading->CurrentAudioPath();
    if (sentence.empty()) {
        ShowMessage(QStringLiteral("没有当前句子,请先在列表中选择句子."));
        return;
    }
    // The model audio is required. The learner's recording may be missing, and then empty audio is
    // passed.
    const import::PcmAudio model = DecodedOrEmpty(sentence);
    if (model.samples.empty()) {
        ShowMessage(QStringLiteral("无法读取这一句的音频, 不能显示跟读对比."));
        return;
    }
    const import::PcmAudio learner = DecodedOrEmpty(recorder().LastRecordingOf(sentence));
    const QString text = QString::fromStdString(
        library::SentenceText(library::FileNameToTitle(library::TextOf(library::PathOf(sentence).stem()))));
    // Only one picture dialog exists at a time; the previous one is deleted first.
    delete m_picture;
    m_picture = new SpeechPictureDlg(text, model, learner, m_parts.pictureColours(), m_parts.messageParent);
    m_picture->setAttribute(Qt::WA_DeleteOnClose);
    // The sentence is kept so RecordingFinished can tell whether a new file belongs to the dialog
    // on screen.
    m_pictureSentence = sentence;
    m_picture->show();
}

void SpeakingPractice::RecordingFinished(const QString& file)
{
    // Recordings finished while no picture is visible are ignored.
    if (file.isEmpty() || m_picture == nullptr || !m_picture->isVisible()) {
        return;
    }
    // Only the latest recording of the sentence shown replaces the dialog's learner audio.
    if (recorder().LastRecordingOf(m_pictureSentence) == file.toStdString()) {
        m_picture->SetRecording(DecodedOrEmpty(file.toStdString()));
    }
}

void SpeakingPractice::ShowMessage(const QString& text)
{
    // Not modal: a message that waited for a click inside the reading loop's tick would stall it.
    auto* box =
        new QMessageBox(QMessageBox::Information, kMessageCaption, text, QMessageBox::Ok, m_parts.messageParent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), and the box deletes itself when closed.
    box->open();
    // The same text is announced through messageShown.
    emit messageShown(text);
}

} // namespace lectoria::ui
