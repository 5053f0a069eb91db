// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportLessonDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include "BackgroundTask.h"
#include "MediaModule.h"
#include "import/MediaInterfaces.h"
#include "library/Library.h"
#include "practice/WavFile.h"
#include "reading/IMediaPlayer.h"

namespace lectoria::ui {

namespace {

// Negative times, as an LRC cue's missing end, show as a dash. Otherwise the text is unpadded
// minutes, then seconds and hundredths padded to two digits: 83456 ms gives 1, then 83456 / 1000 %
// 60 = 23, then 456 / 10 = 45, so "1:23.45".
QString TimeText(std::int64_t ms)
{
    if (ms < 0) {
        return QStringLiteral("—");
    }
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// One decoded audio file for sentence playback. It is filled by the background decoding and then
// read on the window thread. A non-empty error means the decoding failed and the samples are not
// to be used.
struct ImportLessonDlg::Sound
{
    std::string path;
    import::PcmAudio audio;
    std::string error;
};

// Every widget and layout is parented to the dialog, so the dialog deletes them. showError is set
// last and may be replaced afterwards.
ImportLessonDlg::ImportLessonDlg(std::string libraryRoot, const std::vector<std::string>& books,
                                 const std::string& currentBook, QWidget* parent, reading::IMediaPlayer* player)
    : QDialog(parent), m_libraryRoot(std::move(libraryRoot)), m_player(player)
{
    setWindowTitle(QStringLiteral("导入课文"));

    m_audioSource = new QPushButton(QStringLiteral("音频 + 字幕/歌词"), this);
    m_textSource = new QPushButton(QStringLiteral("英文文本（语音朗读）"), this);
    auto* sources = new QButtonGroup(this);
    // autoDefault is off so that Enter in a line edit does not press a button. The group is
    // exclusive by default, so exactly one source stays checked.
    for (QPushButton* button : {m_audioSource, m_textSource}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        sources->addButton(button);
    }
    m_audioSource->setChecked(true);

    m_audioEdit = new QLineEdit(this);
    m_timedEdit = new QLineEdit(this);
    m_textFileEdit = new QLineEdit(this);
    m_pasted = new QPlainTextEdit(this);
    m_pasted->setPlaceholderText(QStringLiteral("也可以在这里粘贴英文文本；中文行作为上一句的语法注释。"));
    m_voiceBox = new QComboBox(this);
    m_voiceBox->setEditable(true);
    m_voiceBox->addItems({QStringLiteral("en-us"), QStringLiteral("en-gb"), QStringLiteral("en")});
    m_wpmBox = new QSpinBox(this);
    m_wpmBox->setRange(import::kSlowestSpeechWpm, import::kFastestSpeechWpm);
    // The spin box clamps this start value into the speech range set just above.
    m_wpmBox->setValue(150);
    m_wpmBox->setSuffix(QStringLiteral(" 词/分钟"));

    // Each file field gets a browse button that opens the file dialog at the field's current text.
    // Choosing a file also proposes a title.
    const auto fileRow = [this](QLineEdit* edit, const QString& filter) {
        auto* row = new QHBoxLayout;
        auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
        browse->setAutoDefault(false);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        connect(browse, &QPushButton::clicked, this, [this, edit, filter] { ChooseFile(edit, filter); });
        return row;
    };
    auto* audioPage = new QWidget(this);
    auto* audioForm = new QFormLayout;
    auto* audioColumn = new QVBoxLayout(audioPage);
    audioColumn->addLayout(audioForm);
    audioColumn->addStretch(1);
    audioForm->addRow(QStringLiteral("音频或视频文件:"),
                      fileRow(m_audioEdit, QStringLiteral("音频/视频 (*.mp3 *.m4a *.aac *.ogg *.opus *.flac *.wav "
                                                          "*.mp4 *.mkv *.webm);;所有文件 (*)")));
    audioForm->addRow(QStringLiteral("字幕或歌词文件:"),
                      fileRow(m_timedEdit, QStringLiteral("字幕/歌词 (*.lrc *.srt *.vtt);;所有文件 (*)")));
    auto* textPage = new QWidget(this);
    auto* textForm = new QFormLayout(textPage);
    textForm->addRow(QStringLiteral("文本文件:"),
                     fileRow(m_textFileEdit, QStringLiteral("文本 (*.txt);;所有文件 (*)")));
    textForm->addRow(QStringLiteral("或粘贴文本:"), m_pasted);
    textForm->addRow(QStringLiteral("语音:"), m_voiceBox);
    textForm->addRow(QStringLiteral("语速:"), m_wpmBox);
    // Page indexes follow the add order: 0 is audio with timed text, 1 is text. Checking the text
    // button unchecks the audio button, whose toggled(false) turns to page 1.
    m_sourcePages = new QStackedWidget(this);
    m_sourcePages->addWidget(audioPage);
    m_sourcePages->addWidget(textPage);
    connect(m_audioSource, &QPushButton::toggled, this,
            [this](bool on) { m_sourcePages->setCurrentIndex(on ? 0 : 1); });

    m_bookBox = new QComboBox(this);
    m_bookBox->setEditable(true);
    for (const std::string& book : books) {
        m_bookBox->addItem(FromUtf8(book));
    }
    m_bookBox->setCurrentText(FromUtf8(currentBook));
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setPlaceholderText(QStringLiteral("课文标题（英文）"));
    auto* lessonForm = new QFormLayout;
    lessonForm->addRow(QStringLiteral("课本（可输入新课本名）:"), m_bookBox);
    lessonForm->addRow(QStringLiteral("课文标题:"), m_titleEdit);

    // The five columns are number, start, end, sentence and note. Preview fills them in this order
    // and gives tooltips to columns 3 and 4.
    m_preview = new QTableWidget(0, 5, this);
    m_preview->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("开始"), QStringLiteral("结束"),
                                          QStringLiteral("句子"), QStringLiteral("注释")});
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    // The sentence and its note share the width and wrap, so a long note is read whole.
    m_preview->setWordWrap(true);
    for (int column = 0; column < 3; ++column) {
        m_preview->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    m_preview->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_preview->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_preview->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_progress = new QProgressBar(this);
    // A 0..1 range at 0 shows an empty bar, not a busy indicator, until the worker reports
    // progress.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    m_previewButton = new QPushButton(QStringLiteral("预览"), this);
    m_playButton = new QPushButton(QStringLiteral("播放所选句"), this);
    m_playButton->setToolTip(QStringLiteral("听一听预览中选中的句子 (也可双击该句)"));
    m_playButton->setEnabled(false);
    m_importButton = new QPushButton(QStringLiteral("导入"), this);
    m_cancelButton = new QPushButton(QStringLiteral("取消导入"), this);
    m_closeButton = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton* button : {m_previewButton, m_playButton, m_importButton, m_cancelButton, m_closeButton}) {
        button->setAutoDefault(false);
    }
    m_cancelButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_playButton);
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_closeButton);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_audioSource);
    sourceRow->addWidget(m_textSource);
    sourceRow->addStretch(1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(sourceRow);
    root->addWidget(m_sourcePages);
    root->addLayout(lessonForm);
    root->addWidget(m_preview, 1);
    root->addWidget(m_message);
    root->addLayout(buttons);
    resize(860, 620);

    connect(m_previewButton, &QPushButton::clicked, this, &ImportLessonDlg::Preview);
    connect(m_playButton, &QPushButton::clicked, this, &ImportLessonDlg::PlayChosenSentence);
    // A sentence can be played only when a row is chosen and no import is running. SetBusy and the
    // decoding's end apply the same rule.
    connect(m_preview, &QTableWidget::itemSelectionChanged, this,
            [this] { m_playButton->setEnabled(m_preview->currentRow() >= 0 && m_worker == nullptr); });
    connect(m_preview, &QTableWidget::cellDoubleClicked, this, [this] { PlayChosenSentence(); });
    for (QLineEdit* edit : {m_audioEdit, m_timedEdit, m_textFileEdit}) {
        connect(edit, &QLineEdit::editingFinished, this, [this] { SuggestTitle({}); });
    }
    connect(m_importButton, &QPushButton::clicked, this, &ImportLessonDlg::StartImport);
    // Cancelling only raises the flag, and ImportLesson stops when it sees it. m_cancel is null
    // until the first import starts.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_cancel) {
            *m_cancel = true;
        }
    });
    connect(m_closeButton, &QPushButton::clicked, this, &ImportLessonDlg::reject);
    showError = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("导入课文"), text); };
}

// The worker captures this, so a running import is cancelled and waited for before the dialog's
// members go away.
ImportLessonDlg::~ImportLessonDlg()
{
    StopSound();
    if (m_worker != nullptr) {
        *m_cancel = true;
        m_worker->wait();
    }
}

// Only the chosen source's fields are filled in. Every field is trimmed except the pasted text,
// which is passed as typed.
lectoria::import::ImportRequest ImportLessonDlg::request() const
{
    import::ImportRequest request;
    request.libraryRoot = m_libraryRoot;
    request.book = m_bookBox->currentText().trimmed().toStdString();
    request.title = m_titleEdit->text().trimmed().toStdString();
    if (m_audioSource->isChecked()) {
        request.source = import::ImportRequest::Source::AudioWithTimedText;
        request.audioPath = m_audioEdit->text().trimmed().toStdString();
        request.timedTextPath = m_timedEdit->text().trimmed().toStdString();
    } else {
        request.source = import::ImportRequest::Source::Text;
        request.textPath = m_textFileEdit->text().trimmed().toStdString();
        request.text = m_pasted->toPlainText().toStdString();
        request.voice = m_voiceBox->currentText().trimmed().toStdString();
        request.wordsPerMinute = m_wpmBox->value();
    }
    return request;
} // namespace lectoria::ui

// A cancelled file dialog returns an empty name, which leaves the field and the title alone.
void ImportLessonDlg::ChooseFile(QLineEdit* edit, const QString& filter)
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), edit->text(), filter);
    if (!file.isEmpty()) {
        edit->setText(file);
        SuggestTitle({});
    }
}

// The preview runs on the window thread, with the same request the import would get.
void ImportLessonDlg::Preview()
{
    const import::ImportRequest wanted = request();
    // A text source needs no timed text check here; PreviewImport reports a missing or empty text
    // itself.
    if (wanted.source == import::ImportRequest::Source::AudioWithTimedText && wanted.timedTextPath.empty()) {
        m_message->setText(QStringLiteral("请选择字幕或歌词文件。"));
        return;
    }
    const import::ImportResult preview = import::PreviewImport(wanted);
    SuggestTitle(preview.sourceTitle);
    m_preview->setRowCount(0);
    // The table is emptied even on failure, and m_previewed takes the failed preview's sentences.
    // Row indexes always refer to the latest preview, which PlayChosenSentence relies on.
    m_previewed = preview.sentences;
    if (!preview.ok()) {
        m_message->setText(FromUtf8(import::ImportErrorMessageZh(preview)));
        return;
    }
    m_preview->setRowCount(static_cast<int>(preview.sentences.size()));
    for (int row = 0; row < m_preview->rowCount(); ++row) {
        const import::ImportedSentence& sentence = preview.sentences[static_cast<std::size_t>(row)];
        const QString cells[] = {QString::number(sentence.number), TimeText(sentence.startMs), TimeText(sentence.endMs),
                                 FromUtf8(library::SentenceText(sentence.title)), FromUtf8(sentence.note)};
        for (int column = 0; column < 5; ++column) {
            auto* cell = new QTableWidgetItem(cells[column]);
            if (column >= 3) {
                cell->setToolTip(cells[column]);
            }
            m_preview->setItem(row, column, cell);
        }
    }
    // For example, 12 sentences and one skipped cue give "共 12 句，跳过 1 条: [0:03.50 reason]text。".
    QString message = QStringLiteral("共 %1 句").arg(preview.sentences.size());
    if (!preview.skipped.empty()) {
        message += QStringLiteral("，跳过 %1 条:").arg(preview.skipped.size());
        for (const import::SkippedCue& skipped : preview.skipped) {
            message += QStringLiteral(" [%1 %2]%3")
                           .arg(TimeText(skipped.startMs), QString::fromUtf8(import::SkipReasonTextZh(skipped.reason)),
                                FromUtf8(skipped.text));
        }
    }
    m_message->setText(message + QStringLiteral("。"));
}

// A second press while an import runs does nothing.
void ImportLessonDlg::StartImport()
{
    if (m_worker != nullptr) {
        return;
    }
    // The preview also proposes the title the source names.
    Preview();
    // The request is read again because Preview may have just filled the title field. A failed
    // preview does not stop the import; the import's own result reports the failure.
    const import::ImportRequest wanted = request();
    if (wanted.title.empty() || wanted.book.empty()) {
        m_message->setText(QStringLiteral("请选择课本并输入课文标题。"));
        return;
    }
    // Each import gets a new flag. The worker holds its own shared copy, so the flag lives as long
    // as the thread does.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    SetBusy(true);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    // The import tools are made on the worker thread. Progress and the result go back to the
    // window thread as queued calls, because widgets may only be touched there.
    m_worker = QThread::create([this, wanted, cancel] {
        const platform::ImportTools tools = platform::Media().CreateImportTools();
        const auto progress = [this](int done, int total) {
            QMetaObject::invokeMethod(
                this,
                [this, done, total] {
                    m_progress->setRange(0, total);
                    m_progress->setValue(done);
                },
                Qt::QueuedConnection);
        };
        const import::ImportResult result = lectoria::import::ImportLesson(
            wanted, {tools.decoder.get(), tools.encoder.get(), tools.speech.get()}, progress, cancel.get());
        QMetaObject::invokeMethod(
            this, [this, result] { FinishImport(result); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

// Runs on the window thread once the worker's lambda has posted its result. The wait makes sure
// the thread has ended before its object is deleted.
void ImportLessonDlg::FinishImport(const import::ImportResult& result)
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    SetBusy(false);
    if (result.ok()) {
        m_lessonPath = result.lessonPath;
        emit importFinished(true);
        accept();
        return;
    }
    const QString text = FromUtf8(import::ImportErrorMessageZh(result));
    m_message->setText(text);
    // A failed or cancelled import leaves the dialog open with its fields. A cancel shows only the
    // message line, with no message box.
    m_progress->setValue(0);
    emit importFinished(false);
    if (result.error != import::ImportError::Cancelled && showError) {
        showError(text);
    }
}

// Close is disabled too, so the only way out of a running import is the cancel button, or reject,
// which also only cancels.
void ImportLessonDlg::SetBusy(bool busy)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_audioSource, m_textSource, m_sourcePages, m_bookBox, m_titleEdit,
                                         m_previewButton, m_importButton, m_closeButton}) {
        widget->setEnabled(!busy);
    }
    m_playButton->setEnabled(!busy && m_preview->currentRow() >= 0);
    m_cancelButton->setEnabled(busy);
}

// After a cancel, FinishImport does not close the dialog. Another Close or Escape is needed once
// the worker has finished.
void ImportLessonDlg::reject()
{
    // A running import is cancelled first; the dialog stays until it has cleaned up.
    if (m_worker != nullptr) {
        *m_cancel = true;
        return;
    }
    QDialog::reject();
}

// Both accept and reject end here, so any sentence still sounding stops whichever way the dialog
// closes.
void ImportLessonDlg::done(int result)
{
    StopSound();
    QDialog::done(result);
}

// A title the source names wins. Without one, the audio source uses the timed text file's name, or
// the audio file's name when no timed text is given; the text source uses the text file's name.
// "Unit 3.lesson.lrc" gives "Unit 3.lesson".
void ImportLessonDlg::SuggestTitle(const std::string& sourceTitle)
{
    QString suggestion = FromUtf8(sourceTitle).trimmed();
    if (suggestion.isEmpty()) {
        const QString timed = m_timedEdit->text().trimmed();
        const QString file = m_audioSource->isChecked() ? (timed.isEmpty() ? m_audioEdit->text().trimmed() : timed)
                                                        : m_textFileEdit->text().trimmed();
        suggestion = file.isEmpty() ? QString() : QFileInfo(file).completeBaseName().trimmed();
    }
    const QString typed = m_titleEdit->text().trimmed();
    // A title the learner typed is kept. The field is overwritten only while it is empty or still
    // holds the last suggestion.
    if (suggestion.isEmpty() || (!typed.isEmpty() && typed != m_suggestedTitle)) {
        return;
    }
    m_titleEdit->setText(suggestion);
    m_suggestedTitle = suggestion;
}

// Without a player from the caller, one is made on first use and owned by the dialog.
reading::IMediaPlayer* ImportLessonDlg::player()
{
    if (m_player == nullptr) {
        m_ownPlayer = platform::Media().CreatePlayer();
        m_player = m_ownPlayer.get();
    }
    return m_player;
}

// The row indexes m_previewed, so a table row without a matching sentence asks for a preview
// first.
void ImportLessonDlg::PlayChosenSentence()
{
    const int row = m_preview->currentRow();
    if (row < 0 || row >= static_cast<int>(m_previewed.size())) {
        m_message->setText(QStringLiteral("请先预览, 再在表中选择一句。"));
        return;
    }
    const import::ImportedSentence& sentence = m_previewed[static_cast<std::size_t>(row)];
    // The voice and speed fields are read now, so they may differ from those used at preview time.
    // Speaking runs on the window thread.
    if (!m_audioSource->isChecked()) {
        // A text becomes speech only when imported: the sentence is spoken as it will be.
        const platform::ImportTools tools = platform::Media().CreateImportTools();
        import::PcmAudio spoken;
        import::MediaStatus status =
            tools.speech->SelectVoice(m_voiceBox->currentText().trimmed().toStdString(), m_wpmBox->value());
        if (status.ok()) {
            status = tools.speech->Speak(library::SentenceText(sentence.title), spoken);
        }
        if (!status.ok()) {
            m_message->setText(QStringLiteral("无法朗读这一句: %1").arg(FromUtf8(status.error)));
            emit sentencePlayed(QString());
            return;
        }
        PlaySound(spoken);
        return;
    }
    const std::string audioPath = m_audioEdit->text().trimmed().toStdString();
    if (audioPath.empty()) {
        m_message->setText(QStringLiteral("请选择音频或视频文件。"));
        emit sentencePlayed(QString());
        return;
    }
    // The decoded audio is cached by path; a changed audio path decodes again. m_sound is cleared
    // and the button disabled while decoding, so the cache is never read half filled.
    if (!m_sound || m_sound->path != audioPath) {
        // The whole file is decoded once, in the background; later sentences are cut from it.
        auto sound = std::make_shared<Sound>();
        sound->path = audioPath;
        m_sound.reset();
        m_playButton->setEnabled(false);
        m_message->setText(QStringLiteral("正在读取音频…"));
        auto* decoding = new BackgroundTask(this);
        // When the decoding ends, the same call runs again. It now finds the cache for this path
        // and cuts the chosen sentence from it.
        connect(decoding, &BackgroundTask::finished, this, [this, sound, decoding] {
            decoding->deleteLater();
            m_sound = sound;
            m_playButton->setEnabled(m_preview->currentRow() >= 0 && m_worker == nullptr);
            m_message->clear();
            PlayChosenSentence();
        });
        // The task always reports success; a decoding failure travels in the Sound's error and is
        // shown by the next call.
        decoding->Start([sound](const BackgroundTask::Progress&, const std::atomic<bool>& cancel) {
            const platform::ImportTools tools = platform::Media().CreateImportTools();
            const import::MediaStatus status = tools.decoder->Decode(sound->path, sound->audio, &cancel);
            if (!status.ok()) {
                sound->error = status.error;
            }
            return true;
        });
        return;
    }
    if (!m_sound->error.empty()) {
        m_message->setText(QStringLiteral("无法读取音频: %1").arg(FromUtf8(m_sound->error)));
        emit sentencePlayed(QString());
        return;
    }
    // An LRC cue runs to the next one, the last to the end of the audio.
    const import::PcmAudio& audio = m_sound->audio;
    // A negative end means the cue has none. For row 2 of five with no end, whose next row starts
    // at 12500 ms, the sound runs to 12500 ms; the last row runs to the end of the samples.
    std::int64_t endMs = sentence.endMs;
    if (endMs < 0) {
        endMs = static_cast<std::size_t>(row) + 1 < m_previewed.size()
                    ? m_previewed[static_cast<std::size_t>(row) + 1].startMs
                    : audio.MsOf(audio.samples.size());
    }
    import::PcmAudio part;
    part.sampleRate = audio.sampleRate;
    const std::size_t from = audio.IndexOf(sentence.startMs);
    // The end index is never below the start index, so a cue ending before it starts gives an
    // empty part rather than a reversed range.
    const std::size_t to = std::max(from, audio.IndexOf(endMs));
    part.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(from),
                        audio.samples.begin() + static_cast<std::ptrdiff_t>(to));
    if (part.samples.empty()) {
        m_message->setText(QStringLiteral("这一句在音频中没有声音 (超出了音频的长度)。"));
        emit sentencePlayed(QString());
        return;
    }
    PlaySound(part);
}

// The temporary folder is made once and kept for the dialog's life. Files are numbered
// sentence-1.wav, sentence-2.wav and so on.
void ImportLessonDlg::PlaySound(const import::PcmAudio& sound)
{
    StopSound();
    if (!m_soundDir) {
        m_soundDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lectoria-preview-XXXXXX"));
    }
    // A new name each time: the player starts a file it already holds from its start anyway, but
    // a file being rewritten under it could be read half written.
    const QString path = m_soundDir->filePath(QStringLiteral("sentence-%1.wav").arg(++m_soundFiles));
    QFile file(path);
    const QByteArray bytes = practice::WavBytes(sound);
    // The file counts as ready only if the folder exists, every byte was written and the flush
    // succeeded.
    if (!m_soundDir->isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        m_message->setText(QStringLiteral("无法准备这一句的声音: %1").arg(file.errorString()));
        emit sentencePlayed(QString());
        return;
    }
    file.close();
    reading::IMediaPlayer* sentencePlayer = player();
    // The player starts the file as soon as it opens it and plays it once.
    sentencePlayer->SetAutoStart(true);
    sentencePlayer->SetPlayCount(1);
    sentencePlayer->Open(path.toStdString());
    emit sentencePlayed(path);
}

// A player that never played a sentence of this dialog is left alone. A caller's shared player is
// not stopped just because the dialog closed.
void ImportLessonDlg::StopSound()
{
    if (m_player != nullptr && m_soundFiles > 0) {
        m_player->Stop();
    }
}

} // namespace lectoria::ui
