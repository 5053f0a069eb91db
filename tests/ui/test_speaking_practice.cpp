// SPDX-License-Identifier: GPL-3.0-or-later
// Speaking practice in the window: the speed list, reading at a slower speed, and the shadowing
// switch with a device that is missing or fails.
#include "CParlivoDlg.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QLabel>
#include <QMessageBox>
#include <QListWidget>
#include <fstream>

#include <gtest/gtest.h>

#include "FakeMediaPlayer.h"
#include "GstAudioDecoder.h"
#include "LameMp3Encoder.h"
#include "MainWindowTesting.h"
#include "QSettingsProfile.h"
#include "SpeakingPractice.h"
#include "SpokenFixture.h"
#include "TempFolder.h"
#include "WindowCommands.h"
#include "library/Library.h"
#include "library/SentenceAudio.h"
#include "reading/SpeedSchedule.h"

using namespace lectoria;
using lectoria::test::FakeMediaPlayer;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

/// A recorder whose device is there or not, and which fails to start when told to.
class ScriptedRecorder : public reading::IShadowRecorder
{
public:
    // Returns the flag. When unavailable and a string pointer is given, it fills in the
    // missing-device message that the window shows as the switch's tooltip.
    bool IsAvailable(std::string* why) const override
    {
        if (!available && why != nullptr) {
            *why = "没有找到录音设备(麦克风), 无法跟读.";
        }
        return available;
    }
    // Records each requested maximum length so tests can count start attempts. With failStart it
    // sets the error and returns false; otherwise it clears any earlier error.
    bool Start(const std::string& /*audioPath*/, std::int64_t maxMs) override
    {
        starts.push_back(maxMs);
        if (failStart) {
            m_error = "录音设备无法打开, 已停止跟读.";
            return false;
        }
        m_error.clear();
        return true;
    }
    // Never reports recording, and Stop does nothing, so only Start's result and LastError drive
    // the window's reaction.
    bool IsRecording() const override { return false; }
    void Stop() override {}
    std::string LastError() const override { return m_error; }
    // Returns the path the test set, whatever audio is asked about.
    std::string LastRecordingOf(const std::string& /*audioPath*/) const override { return lastRecording; }

    bool available = true;
    bool failStart = false;
    std::string lastRecording;
    // maxMs of each Start call, in call order.
    std::vector<std::int64_t> starts;

private:
    std::string m_error;
};

class SpeakingPracticeWindow : public testing::Test
{
protected:
    // Synthesises one sentence, encodes it to MP3 and writes it scrambled as two .sau files in the
    // default lesson folder. A real recording lets the slowed copy be decoded and its length
    // measured.
    SpeakingPracticeWindow()
    {
        // A real spoken sentence, so that the slowed copy can be measured.
        const lectoria::import::PcmAudio spoken = test::Spoken("en-us", "Is this your handbag?", 160);
        std::string mp3;
        EXPECT_TRUE(platform::LameMp3Encoder()
                        .Encode(spoken.samples.data(), spoken.samples.size(), spoken.sampleRate, mp3)
                        .ok());
        const fs::path lesson = m_folder.path() / "library" / library::NativeRelativePath(library::kDefaultLesson);
        fs::create_directories(lesson);
        for (const char* title : {"01 Excuse me!", "02 Is this your handbag^"}) {
            EXPECT_TRUE(library::WriteScrambledFile(mp3, (lesson / (std::string(title) + ".sau")).string()).ok());
        }
    }

    void Open()
    {
        // Any earlier window is destroyed before a new one opens over the same folder, player,
        // profile and recorder, so a reopen sees what the previous run stored.
        m_window.reset();
        m_window = test::OpenMainWindow(m_folder.path(), &m_player, m_profile,
                                        (m_folder.path() / "library").string() + "/", QSize(900, 600), &m_recorder);
        m_window->RestoreLastState();
        QTest::keyClick(m_window->sentenceList(), Qt::Key_F4);
        // After the restore, F4 is sent to the list and the selection is cleared. The player's
        // opened list is emptied so later checks count only the test's own plays.
        m_window->sentenceList()->SelectNoItems();
        m_player.opened.clear();
        QTest::qWait(1); // the device check runs once the restore has started the reading
    }

    // Replaces the combo's editable text with the given characters and presses Return to submit
    // it.
    void TypeSpeed(const QString& text)
    {
        QLineEdit* edit = m_window->speedList()->lineEdit();
        edit->selectAll();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                // ASCII characters go in as key clicks; anything else arrives as one input-method
                // commit per character.
                QTest::keyClick(edit, c.toLatin1());
                continue;
            }
            // Chinese is typed through an input method, which hands the line edit a finished text.
            QInputMethodEvent typed;
            typed.setCommitString(QString(c));
            QApplication::sendEvent(edit, &typed);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QAction* Command(int id) const { return m_window->commands().action(id); }

    // Members are destroyed in reverse order, so m_window goes before the recorder, player and
    // folder it uses.
    TempFolder m_folder;
    FakeMediaPlayer m_player;
    ScriptedRecorder m_recorder;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

TEST_F(SpeakingPracticeWindow, TypedSchedulesAreKeptAcrossRunsAndAMistakeIsExplained)
{
    Open();
    QSignalSpy messages(&m_window->practice(), &ui::SpeakingPractice::messageShown);
    // A typed schedule is normalised: "0.7,0.85,1" is stored and shown as "0.7, 0.85, 1.0", with
    // no message.
    TypeSpeed(QStringLiteral("0.7,0.85,1"));
    EXPECT_EQ(m_window->settings().strSpeedSchedule, "0.7, 0.85, 1.0");
    EXPECT_EQ(m_window->speedList()->currentText(), QStringLiteral("0.7, 0.85, 1.0"));
    EXPECT_EQ(messages.count(), 0);

    // "2" is out of range. It produces exactly one message naming the range 0.5 到 1.5 and keeps
    // the previous schedule.
    TypeSpeed(QStringLiteral("2"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.at(0).at(0).toString().contains(QStringLiteral("0.5 到 1.5")));
    EXPECT_EQ(m_window->settings().strSpeedSchedule, "0.7, 0.85, 1.0") << "a mistake keeps the schedule";
    EXPECT_EQ(m_window->speedList()->currentText(), QStringLiteral("0.7, 0.85, 1.0"));

    // After closing and reopening, the schedule comes back from the profile.
    m_window->close();
    Open();
    EXPECT_EQ(m_window->speedList()->currentText(), QStringLiteral("0.7, 0.85, 1.0"));
}

TEST_F(SpeakingPracticeWindow, TheSpeedListShowsEverySpeedItOffersWhole)
{
    Open();
    QComboBox* list = m_window->speedList();
    QLineEdit* edit = list->lineEdit();
    // The line edit keeps a pixel each side and the cursor's width inside its contents.
    const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4;
    // Each preset's rendered width must fit in the computed room, so no offered speed is clipped
    // in the field.
    for (const std::string& preset : reading::SpeedPresets()) {
        const QString text = QString::fromStdString(preset);
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), room) << preset << " in " << edit->width() << " pixels";
    }
    // The first open shows speed 1.0.
    EXPECT_EQ(list->currentText(), QStringLiteral("1.0"));
}

TEST_F(SpeakingPracticeWindow, AMistypedSpeedSaysWhatItCannotUseAndWhatItTakes)
{
    // Each case pairs typed text with parts the message must contain, besides the example schedule
    // and the kept value. A number out of range is quoted with the range. A decimal comma quotes
    // "0,6", suggests "0.6" and names the decimal point (小数点). A word is quoted and a number (数字)
    // is asked for.
    const struct
    {
        const char* typed;
        std::vector<const char*> said; // besides what the list takes
    } cases[] = {
        {"2.5", {"\"2.5\"", "0.5 到 1.5"}},
        {"0,6 1,2", {"\"0,6\"", "\"0.6\"", "小数点"}},
        {"慢", {"\"慢\"", "数字"}},
        {"0.8 fast", {"\"fast\"", "数字"}},
    };
    Open();
    // A valid 0.9 is set first, so each message must say the schedule stays at "0.9". It must also
    // quote "0.7, 0.85, 1.0" as a form that is accepted.
    TypeSpeed(QStringLiteral("0.9"));
    ASSERT_EQ(m_window->settings().strSpeedSchedule, "0.9");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh spy for each case makes the expected count exactly one per mistake.
        QSignalSpy messages(&m_window->practice(), &ui::SpeakingPractice::messageShown);
        TypeSpeed(QString::fromUtf8(c.typed));
        ASSERT_EQ(messages.count(), 1);
        const QString message = messages.at(0).at(0).toString();
        for (const char* part : c.said) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << part << " in " << message.toStdString();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("\"0.7, 0.85, 1.0\""))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("仍为 \"0.9\""))) << message.toStdString();
        EXPECT_EQ(m_window->settings().strSpeedSchedule, "0.9");
        EXPECT_EQ(m_window->speedList()->currentText(), QStringLiteral("0.9"));
    }
}

TEST_F(SpeakingPracticeWindow, ASlowSpeedPlaysAStretchedCopyAndTheStatusLineSaysSo)
{
    Open();
    const int index = m_window->speedList()->findText(QStringLiteral("0.7"));
    ASSERT_GE(index, 0);
    m_window->speedList()->setCurrentIndex(index);
    // activated is emitted by hand because setCurrentIndex alone does not emit it.
    emit m_window->speedList()->activated(index);
    EXPECT_EQ(m_window->settings().strSpeedSchedule, "0.7");

    m_window->sentenceList()->selectAll();
    // With every row selected, F2 starts reading, and exactly one file is opened: the stretched
    // WAV copy.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F2);
    ASSERT_EQ(m_player.opened.size(), 1u);
    EXPECT_EQ(fs::path(m_player.opened[0]).filename(), "vantorelSpeed070.wav");
    EXPECT_TRUE(m_window->statusLine()->text().contains(QStringLiteral("语速0.7×")))
        << m_window->statusLine()->text().toStdString();

    lectoria::import::PcmAudio original;
    lectoria::import::PcmAudio slowed;
    platform::GstAudioDecoder decoder;
    ASSERT_TRUE(decoder.Decode(m_window->audio().tempAudioPath(), original, nullptr).ok());
    ASSERT_TRUE(decoder.Decode(m_player.opened[0], slowed, nullptr).ok());
    // At speed 0.7 the copy should last 1/0.7, about 1.43 times the original, within 0.05/0.7,
    // about 0.07.
    const double ratio = static_cast<double>(slowed.DurationMs()) / static_cast<double>(original.DurationMs());
    EXPECT_NEAR(ratio, 1 / 0.7, 0.05 / 0.7);
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F4);
}

TEST_F(SpeakingPracticeWindow, WithoutAnInputDeviceTheSwitchIsOffAndSaysWhy)
{
    // With no device when the window opens, the button and command are disabled, the tooltip names
    // the recording device (录音设备) and F10 cannot turn shadowing on.
    m_recorder.available = false;
    Open();
    QPushButton* button = m_window->shadowButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(Command(ui::kShadowingCommand)->isEnabled());
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("录音设备"))) << button->toolTip().toStdString();
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F10);
    EXPECT_FALSE(m_window->settings().isShadowing);
    EXPECT_FALSE(button->isChecked());
}

TEST_F(SpeakingPracticeWindow, TheSwitchTurnsShadowingOnAndAFailingDeviceTurnsItOffWhileReadingGoesOn)
{
    // The device exists but fails to start. F10 and clicks on the button toggle shadowing as
    // usual, and the final state is on.
    m_recorder.failStart = true;
    Open();
    QPushButton* button = m_window->shadowButton();
    ASSERT_TRUE(button->isEnabled());
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F10);
    EXPECT_TRUE(m_window->settings().isShadowing);
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(m_window->settings().isShadowing);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(m_window->settings().isShadowing);

    QSignalSpy messages(&m_window->practice(), &ui::SpeakingPractice::messageShown);
    m_window->sentenceList()->selectAll();
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F2);
    ASSERT_EQ(m_player.opened.size(), 1u);
    // Finishing the first playback lets the loop move on. The test then waits for the failure
    // message, expects one Start attempt, shadowing switched off and unchecked, and reading still
    // opening further files.
    m_player.Finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.count() > 0; }, 3000));
    EXPECT_EQ(m_recorder.starts.size(), 1u);
    EXPECT_FALSE(m_window->settings().isShadowing);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(m_window->readingLoop().isReading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_player.opened.size() >= 2; }, 3000)) << "reading goes on";
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F4);
}

TEST_F(SpeakingPracticeWindow, ReplayAndThePictureWorkOnTheSentenceShownWithOrWithoutARecording)
{
    Open();
    QSignalSpy messages(&m_window->practice(), &ui::SpeakingPractice::messageShown);
    // Row 1 is selected. With no recording yet, F11 gives one message and plays nothing. Any
    // message box is closed and the window made active again so later keys reach the list.
    m_window->sentenceList()->SetRowSelected(1, true);
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F11);
    ASSERT_EQ(messages.count(), 1) << "no recording yet: the learner is told so";
    EXPECT_TRUE(m_player.opened.empty());
    for (QMessageBox* box : m_window->findChildren<QMessageBox*>()) {
        box->close();
    }
    ASSERT_TRUE(test::ShowActive(m_window.get()));

    // F12 opens the picture dialog for the shown sentence. The learner lane says there is no
    // recording yet, while the model lane's label starts with 范读.
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F12);
    ui::SpeechPictureDlg* picture = m_window->practice().pictureDialog();
    ASSERT_NE(picture, nullptr) << messages.last().at(0).toString().toStdString();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->sentenceLabel()->text(), QStringLiteral("Is this your handbag?"));
    EXPECT_EQ(picture->picture()->laneMessage(ui::SpeechPicture::LearnerLane), QStringLiteral("还没有跟读录音"));
    EXPECT_TRUE(picture->picture()->laneLabel(ui::SpeechPicture::ModelLane).startsWith(QStringLiteral("范读")));
    picture->close();
    ASSERT_TRUE(test::ShowActive(m_window.get()));

    // With a recording, F11 plays it and the picture shows it.
    m_recorder.lastRecording = m_window->audio().tempDir() + "learner.mp3";
    const import::PcmAudio said = test::SpeakWithGaps({{"Is this your handbag?", ""}}, 200, 0, 200).audio;
    std::string mp3;
    ASSERT_TRUE(platform::LameMp3Encoder().Encode(said.samples.data(), said.samples.size(), said.sampleRate, mp3).ok());
    std::ofstream(m_recorder.lastRecording, std::ios::binary) << mp3;
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F11);
    ASSERT_EQ(m_player.opened.size(), 1u);
    EXPECT_EQ(m_player.opened[0], m_recorder.lastRecording);
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F12);
    picture = m_window->practice().pictureDialog();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->picture()->laneMessage(ui::SpeechPicture::LearnerLane).isEmpty());
    EXPECT_TRUE(picture->picture()->laneLabel(ui::SpeechPicture::LearnerLane).startsWith(QStringLiteral("跟读")));
    picture->close();
}

} // namespace
