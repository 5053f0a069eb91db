// SPDX-License-Identifier: GPL-3.0-or-later
// The "导入课文" dialog and its place in the window: preview, import on a worker thread, cancel,
// and the new lesson opened in the sentence list.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "CParlivoDlg.h"
#include "CSelectTextDlg.h"
#include "FakeMediaPlayer.h"
#include "ImportLessonDlg.h"
#include "QSettingsProfile.h"
#include "MainWindowTesting.h"
#include "TempFolder.h"
#include "library/Library.h"
#include "notes/LessonNotes.h"
#include "practice/WavFile.h"

using namespace lectoria;
using lectoria::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// An English line, its Chinese line, then one line with two sentences: the preview gives three
// rows, the Chinese line becomes row 0's note in column 4, and the last line splits after "?".
const char* const kStory = "Tom has a red kite.\n汤姆有一只红风筝。\n"
                           "Does it fly high? It flies over the trees!\n";

// Fills the dialog with pasted text for a new book.
void FillText(ui::ImportLessonDlg& dialog, const QString& text)
{
    // Picks pasted text as the source; "My Kites" is not among BookNames, so the import makes a
    // new book, and the title "Red kite" names the lesson "Lesson 001 Red kite".
    QTest::mouseClick(dialog.textSourceButton(), Qt::LeftButton);
    dialog.pastedText()->setPlainText(text);
    dialog.bookBox()->setCurrentText(QStringLiteral("My Kites"));
    dialog.titleEdit()->setText(QStringLiteral("Red kite"));
    dialog.wpmBox()->setValue(220);
}

TEST(ImportWindow, PreviewThenImportOnAWorkerThread)
{
    TempFolder folder;
    // Root, the known book names and the book offered first.
    ui::ImportLessonDlg dialog(folder.path().string(), library::BookNames(), "New Concept English Book 1");
    std::vector<QString> errors;
    // Errors are collected here instead of being shown, so nothing modal blocks the test; a
    // successful import leaves the vector empty.
    dialog.showError = [&errors](const QString& text) { errors.push_back(text); };
    FillText(dialog, QString::fromUtf8(kStory));

    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.previewTable()->rowCount(), 3);
    EXPECT_EQ(dialog.previewTable()->item(0, 3)->text(), QStringLiteral("Tom has a red kite."));
    EXPECT_EQ(dialog.previewTable()->item(0, 4)->text(), QStringLiteral("汤姆有一只红风筝。"));
    EXPECT_EQ(dialog.previewTable()->item(2, 3)->text(), QStringLiteral("It flies over the trees!"));

    QSignalSpy finished(&dialog, &ui::ImportLessonDlg::importFinished);
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    // While the worker runs, import is disabled and cancel enabled; importFinished's first
    // argument is whether it succeeded.
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.front().front().toBool()) << dialog.messageLabel()->text().toStdString();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The bar ends at its maximum on success.
    EXPECT_EQ(dialog.progressBar()->value(), dialog.progressBar()->maximum());

    const fs::path lesson = folder.path() / "My Kites" / "Lesson 001 Red kite";
    EXPECT_EQ(dialog.lessonPath(), lesson.string());
    EXPECT_EQ(
        library::FillLessonList(lesson.string()),
        (std::vector<std::string>{"01 Tom has a red kite.", "02 Does it fly high?", "03 It flies over the trees!"}));
    // Sentence 1's note line is "(1)" followed by the Chinese line that came after it.
    EXPECT_EQ(notes::LessonNotes(lesson.string()).NoteLine(1), "(1)汤姆有一只红风筝。");
}

TEST(ImportWindow, CancelLeavesNothingAndAFailureIsShown)
{
    TempFolder folder;
    ui::ImportLessonDlg dialog(folder.path().string(), library::BookNames(), "");
    std::vector<QString> errors;
    dialog.showError = [&errors](const QString& text) { errors.push_back(text); };
    QString longText;
    // Sixty sentences so the import is still running when the first progress step cancels it.
    for (int i = 1; i <= 60; ++i) {
        longText += QStringLiteral("This is sentence number %1 of a long story. ").arg(i);
    }
    FillText(dialog, longText);
    QSignalSpy finished(&dialog, &ui::ImportLessonDlg::importFinished);
    // Cancel as soon as the first sentence is done.
    QObject::connect(dialog.progressBar(), &QProgressBar::valueChanged, &dialog, [&dialog](int value) {
        if (value > 0 && dialog.cancelButton()->isEnabled()) {
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    // A cancelled import reports false, names the cancel in its message, leaves no book folder and
    // enables import again.
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_TRUE(dialog.messageLabel()->text().contains(QStringLiteral("取消")));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(folder.path() / "My Kites"));
    EXPECT_TRUE(dialog.importButton()->isEnabled());

    // A voice espeak-ng does not have fails before anything is written, with the message shown.
    finished.clear();
    // The pasted text from FillText is still in the dialog; only the voice changes.
    dialog.voiceBox()->setCurrentText(QStringLiteral("xx-nonexistent"));
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    // Exactly one error reaches showError, naming the voice and saying nothing was changed; again
    // no book folder exists.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("xx-nonexistent")));
    EXPECT_TRUE(errors.front().contains(QStringLiteral("没有任何改动")));
    EXPECT_FALSE(fs::exists(folder.path() / "My Kites"));
}

/// A mono WAV of tones, one after the other: each `pieceMs` long at its frequency.
std::string ToneWav(const TempFolder& folder, const std::string& name, const std::vector<int>& frequencies, int pieceMs)
{
    import::PcmAudio audio;
    // At 16000 Hz one piece of 1000 ms is 16000 * 1000 / 1000 = 16000 samples; the amplitude 8000
    // stays well within int16, and each piece starts at phase 0.
    audio.sampleRate = 16000;
    for (const int frequency : frequencies) {
        for (int i = 0; i < audio.sampleRate * pieceMs / 1000; ++i) {
            audio.samples.push_back(static_cast<std::int16_t>(
                8000 * std::sin(2 * std::numbers::pi * frequency * i / static_cast<double>(audio.sampleRate))));
        }
    }
    const QByteArray bytes = practice::WavBytes(audio);
    // The path of the written file, to be given to the dialog as its audio.
    return folder.Write(name, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))).string();
}

/// The samples of a 16-bit mono WAV file the dialog wrote, and its rate.
import::PcmAudio ReadWav(const std::string& path)
{
    const std::string bytes = test::ReadBytes(path);
    import::PcmAudio audio;
    // 44 bytes is the canonical WAV header; anything shorter gives empty audio with the default
    // rate.
    if (bytes.size() < 44) {
        return audio;
    }
    std::uint32_t rate = 0;
    // The sample rate sits at offset 24 of that header and the samples follow at 44, two bytes
    // each; an odd last byte is dropped.
    std::memcpy(&rate, bytes.data() + 24, 4);
    audio.sampleRate = static_cast<int>(rate);
    audio.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(audio.samples.data(), bytes.data() + 44, audio.samples.size() * 2);
    return audio;
}

/// The frequency of a tone, from its rising zero crossings.
double ToneFrequency(const import::PcmAudio& audio)
{
    // Counts rises from below zero to zero or above; a second of 600 Hz at 16000 Hz has about 600,
    // and 600 * 16000 / 16000 gives 600 Hz. Empty audio gives 0.
    int crossings = 0;
    for (std::size_t i = 1; i < audio.samples.size(); ++i) {
        crossings += audio.samples[i - 1] < 0 && audio.samples[i] >= 0 ? 1 : 0;
    }
    return audio.samples.empty() ? 0.0 : crossings * audio.sampleRate / static_cast<double>(audio.samples.size());
}

TEST(ImportWindow, TheTitleComesFromTheLrcTitleTagElseTheFileName)
{
    // A [ti:] tag gives the title, a file with no tag gives its stem, and a title typed before is
    // kept over both.
    const struct
    {
        const char* fileName;
        const char* lrc;
        const char* typedFirst; // a title the learner typed before
        const char* title;
    } cases[] = {
        {"lesson07.lrc", "[ti:At the Station]\n[00:00.50]Where is the train?\n[00:02.00]It is late.\n", "",
         "At the Station"},
        {"Ticket office.lrc", "[ar:Someone]\n[00:00.50]Two tickets, please.\n", "", "Ticket office"},
        {"lesson08.lrc", "[ti:At the Bank]\n[00:00.50]I need some money.\n", "My own title", "My own title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TempFolder folder;
        const fs::path lrc = folder.Write(c.fileName, c.lrc);
        ui::ImportLessonDlg dialog(folder.path().string(), library::BookNames(), "New Concept English Book 1");
        dialog.titleEdit()->setText(QString::fromUtf8(c.typedFirst));
        dialog.timedEdit()->setText(QString::fromStdString(lrc.string()));
        QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
        EXPECT_GT(dialog.previewTable()->rowCount(), 0) << dialog.messageLabel()->text().toStdString();
        EXPECT_EQ(dialog.titleEdit()->text(), QString::fromUtf8(c.title));
    }
}

TEST(ImportWindow, TheChosenPreviewSentenceIsPlayedUntilTheDialogCloses)
{
    TempFolder folder;
    // Three sentences of one second each, told apart by their pitch.
    const std::string audio = ToneWav(folder, "talk.wav", {300, 600, 1200}, 1000);
    const fs::path lrc = folder.Write("talk.lrc", "[00:00.00]One.\n[00:01.00]Two.\n[00:02.00]Three.\n");
    test::FakeMediaPlayer player;
    // nullptr for the fourth argument, then the fake player, through which the preview plays.
    ui::ImportLessonDlg dialog(folder.path().string(), library::BookNames(), "New Concept English Book 1", nullptr,
                               &player);
    dialog.show();
    dialog.audioEdit()->setText(QString::fromStdString(audio));
    dialog.timedEdit()->setText(QString::fromStdString(lrc.string()));
    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.previewTable()->rowCount(), 3);
    // Play needs a chosen row, so it is disabled right after the preview.
    EXPECT_FALSE(dialog.playButton()->isEnabled()) << "nothing chosen yet";

    const struct
    {
        int row;
        double frequency;
    } cases[] = {{1, 600}, {2, 1200}, {0, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QSignalSpy played(&dialog, &ui::ImportLessonDlg::sentencePlayed);
        const QTableWidget* table = dialog.previewTable();
        // Clicks the middle of the row's English cell to choose that row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(c.row, 3)).center());
        ASSERT_TRUE(dialog.playButton()->isEnabled());
        QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
        // sentencePlayed may already have fired during the click, so an existing count is taken
        // before waiting up to 20 s.
        ASSERT_TRUE(played.count() > 0 || played.wait(20000));
        // The first argument is the path of the sentence's audio file; it is what the player
        // opened last.
        const QString file = played.front().front().toString();
        ASSERT_FALSE(file.isEmpty()) << dialog.messageLabel()->text().toStdString();
        ASSERT_FALSE(player.opened.empty());
        EXPECT_EQ(player.opened.back(), file.toStdString());
        EXPECT_TRUE(player.playing);
        const import::PcmAudio sound = ReadWav(file.toStdString());
        // Each sentence is one second within 60 ms, and its pitch within 5% of the tone at that
        // time, so the right slice was cut.
        EXPECT_NEAR(static_cast<double>(sound.MsOf(sound.samples.size())), 1000.0, 60.0);
        EXPECT_NEAR(ToneFrequency(sound), c.frequency, c.frequency * 0.05);
    }
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(player.playing) << "closing the dialog stops the sentence";
    // Closing stops playback and the fake player's held list ends up empty.
    EXPECT_TRUE(player.held.empty());
}

TEST(ImportWindow, ThePreviewShowsLongNotesWhole)
{
    TempFolder folder;
    const QString note = QStringLiteral("这是一条很长的注释：先说明这句话在什么场合使用，再解释其中的短语和语气，"
                                        "最后提醒发音时要注意连读和句末的降调，学习者应该能完整地读到它。");
    ui::ImportLessonDlg dialog(folder.path().string(), library::BookNames(), "New Concept English Book 1");
    dialog.resize(860, 620);
    dialog.show();
    // Two English lines, each followed by its note, give two rows; the long note belongs to row 0.
    FillText(dialog, QStringLiteral("Could you tell me the way to the nearest post office, please?\n") + note +
                         QStringLiteral("\nThank you.\n短注释。\n"));
    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    const QTableWidget* table = dialog.previewTable();
    ASSERT_EQ(table->rowCount(), 2);
    for (int row = 0; row < table->rowCount(); ++row) {
        SCOPED_TRACE(row);
        for (const int column : {3, 4}) {
            const QTableWidgetItem* cell = table->item(row, column);
            const QRect shown = table->visualItemRect(cell);
            // The text wrapped into the cell, less the margins a style keeps, fits its height.
            const QRect needed = table->fontMetrics().boundingRect(QRect(0, 0, shown.width() - 8, 100000),
                                                                   Qt::TextWordWrap, cell->text());
            EXPECT_LE(needed.height(), shown.height()) << cell->text().toStdString();
            EXPECT_LE(needed.width(), shown.width());
            // The whole text is the cell's tooltip as well.
            EXPECT_EQ(cell->toolTip(), cell->text());
        }
    }
    EXPECT_EQ(table->item(0, 4)->text(), note);
}

// Opens the window on a "program" root holding one lesson and waits up to 20 s for the list and
// the restore to finish.
class ImportFromWindow : public testing::Test
{
protected:
    ImportFromWindow()
    {
        m_folder.Write(fs::path("program") / library::NativeRelativePath(library::kDefaultLesson) / "01 Excuse me!.sau",
                       "audio");
        m_window =
            test::OpenMainWindow(m_folder.path(), &m_player, m_profile, (m_folder.path() / "program").string() + "/");
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return m_window->sentenceList()->count() > 0 && !m_window->restoring(); }, 20000));
    }

    TempFolder m_folder;
    test::FakeMediaPlayer m_player;
    std::unique_ptr<platform::QSettingsProfile> m_profile;
    std::unique_ptr<ui::CParlivoDlg> m_window;
};

TEST_F(ImportFromWindow, TheListMenuImportsAndOpensTheNewLesson)
{
    std::string offeredBook;
    // Records the book offered first, imports kStory and returns true only if the import finishes
    // within 60 s and accepts the dialog.
    m_window->runImportDialog = [&offeredBook](ui::ImportLessonDlg& dialog) {
        offeredBook = dialog.bookBox()->currentText().toStdString();
        FillText(dialog, QString::fromUtf8(kStory));
        QSignalSpy finished(&dialog, &ui::ImportLessonDlg::importFinished);
        QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
        return finished.wait(60000) && dialog.result() == QDialog::Accepted;
    };
    // The test deletes the menu itself once the action has run; the action is found by its data,
    // the command id.
    QMenu* menu = m_window->sentenceList()->CreateContextMenu();
    QAction* import = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == ui::kImportLessonCommand) {
            import = action;
        }
    }
    ASSERT_NE(import, nullptr);
    import->trigger();
    delete menu;

    // The offered book is the one of the lesson open when the import began.
    EXPECT_EQ(offeredBook, "New Concept English Book 1");
    const fs::path lesson = m_folder.path() / "program" / "My Kites" / "Lesson 001 Red kite";
    // The new lesson is opened in the window, not the subject selection, with its three sentences
    // listed.
    EXPECT_EQ(m_window->settings().strFullPath, lesson.string());
    EXPECT_FALSE(m_window->settings().isSelectSubject);
    ASSERT_EQ(m_window->sentenceList()->count(), 3);
    EXPECT_EQ(m_window->sentenceList()->rowText(1), QStringLiteral("02 Does it fly high?"));
    // The new lesson is ready to be read: all of it chosen, and F2 reads its first sentence.
    EXPECT_TRUE(m_window->statusLine()->text().endsWith(QStringLiteral("共选择3句,当前显示第1句.")))
        << m_window->statusLine()->text().toStdString();
    // Cleared so the wait below sees only files opened because of F2.
    m_player.opened.clear();
    QTest::keyClick(m_window->sentenceList(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_player.opened.empty(); }, 5000));
    EXPECT_TRUE(m_window->statusLine()->text().endsWith(QStringLiteral("共选择3句,正第1次朗读第1句.")))
        << m_window->statusLine()->text().toStdString();
}

TEST_F(ImportFromWindow, TheOpenTextDialogOffersImportAndListsOwnBooks)
{
    // Written after the window opened, so the book list must be read when the dialog opens to
    // include it.
    m_folder.Write("program/Own Book/Lesson 001 Mine/01 Mine.sau", "audio");
    bool listedOwnBook = false;
    m_window->runTextDialog = [&listedOwnBook](ui::CSelectTextDlg& dialog) {
        listedOwnBook = dialog.bookBox()->findText(QStringLiteral("Own Book")) >= 0;
        // The import button inside the text dialog opens the import dialog through
        // runImportDialog, which here returns false.
        QTest::mouseClick(dialog.button(ui::CSelectTextDlg::kImportButton), Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    };
    bool importOpened = false;
    m_window->runImportDialog = [&importOpened](ui::ImportLessonDlg& dialog) {
        importOpened = dialog.bookBox()->findText(QStringLiteral("Own Book")) >= 0;
        return false;
    };
    const std::string before = m_window->settings().strFullPath;
    m_window->OpenText();
    EXPECT_TRUE(listedOwnBook);
    EXPECT_TRUE(importOpened);
    // A cancelled import from the text dialog leaves the open lesson unchanged.
    EXPECT_EQ(m_window->settings().strFullPath, before);
}

} // namespace
