// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordLookup.h"

#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include "MediaModule.h"
#include "WordBookDlg.h"
#include "WordPopup.h"
#include "dictionary/WordText.h"
#include "practice/WavFile.h"

namespace lectoria::ui {

namespace {

/// espeak-ng's IPA through the media module, asked for only when an entry has no phonetic.
class ModulePronouncer final : public dictionary::IPronouncer
{
public:
    // The synthesizer is created on first use. If the media module gives none, this returns an
    // empty string, and creation is tried again on the next call.
    std::string Ipa(const std::string& word) override
    {
        if (m_speech == nullptr) {
            m_speech = std::move(platform::Media().CreateImportTools().speech);
        }
        return m_speech != nullptr ? m_speech->Ipa(word) : std::string();
    }

private:
    std::unique_ptr<import::ISpeechSynthesizer> m_speech;
};

QString Reason(const dictionary::OpenFailure& failure)
{
    const QString path = QString::fromStdString(failure.path);
    using Reason = dictionary::OpenFailure::Reason;
    // Reason::None, and any value the switch does not list, fall through to the general message
    // below.
    switch (failure.reason) {
    case Reason::Missing:
        return QStringLiteral("找不到词典文件“%1”，请重新安装程序。").arg(path);
    case Reason::Unreadable:
        return QStringLiteral("无法读取词典文件“%1”（%2）。").arg(path, QString::fromStdString(failure.detail));
    case Reason::Damaged:
        return QStringLiteral("词典文件“%1”已损坏（%2），请重新安装程序。")
            .arg(path, QString::fromStdString(failure.detail));
    case Reason::WrongFormat:
        return QStringLiteral("“%1”不是本程序能读的词典文件，请重新安装程序。").arg(path);
    case Reason::None:
        break;
    }
    return QStringLiteral("无法使用词典文件“%1”。").arg(path);
}

// The word's rectangle in global coordinates, from the text layout of its block.
QRect WordRect(QTextEdit* pane, int start, int end)
{
    QTextCursor cursor(pane->document());
    cursor.setPosition(start);
    // The word's rectangle is built from the cursor rectangles at its two ends. When the word
    // wraps onto a second line, the tops differ, and only the first line's rectangle is used. The
    // result is mapped from viewport to global coordinates for placing the popup.
    const QRect first = pane->cursorRect(cursor);
    cursor.setPosition(end);
    const QRect last = pane->cursorRect(cursor);
    const QRect word = last.top() == first.top() ? first.united(last) : first;
    return QRect(pane->viewport()->mapToGlobal(word.topLeft()), word.size());
}

} // namespace

WordLookup::WordLookup(const WordLookupParts& parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    m_popup = new WordPopup(parts.dialogParent);
    m_popup->hide();
    connect(m_popup, &WordPopup::addRequested, this, &WordLookup::AddShownWord);
    connect(m_popup, &WordPopup::speakRequested, this, &WordLookup::SpeakShownWord);
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    // A single click is acted on only when this single-shot timer fires. A double-click stops it
    // first. m_pressedPane is a QPointer, so a pane destroyed in the meantime reads as null and
    // nothing is shown.
    connect(m_clickTimer, &QTimer::timeout, this, [this] {
        if (m_pressedPane != nullptr && m_pendingPosition >= 0) {
            ShowWordAt(m_pressedPane, m_pendingPosition);
        }
    });
}

WordLookup::~WordLookup()
{
    if (m_voice != nullptr) {
        // Playback of the spoken word is stopped before the player is destroyed.
        m_voice->Stop();
    }
}

dictionary::WordBook& WordLookup::wordBook()
{
    if (m_book == nullptr) {
        // The word book is created on first use, from the default path when wordBookFile is empty.
        m_book = std::make_unique<dictionary::WordBook>(m_parts.wordBookFile.empty() ? dictionary::DefaultWordBookPath()
                                                                                     : m_parts.wordBookFile);
    }
    return *m_book;
}

void WordLookup::WatchPaneMouse(QWidget* viewport, QEvent* event)
{
    QTextEdit* pane = nullptr;
    // Events of any viewport other than the two panes' viewports are ignored.
    for (QTextEdit* candidate : {m_parts.currentPane, m_parts.wholePane}) {
        if (candidate != nullptr && viewport == candidate->viewport()) {
            pane = candidate;
        }
    }
    if (pane == nullptr) {
        return;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_pressedPane = pane;
            m_pressAt = mouse->position().toPoint();
        }
        break;
    case QEvent::MouseButtonRelease: {
        // std::exchange clears the double-click flag whatever the outcome, so only the one release
        // right after a double-click is skipped. For example, a press at (5,5) and a release at
        // (9,8) have a Manhattan distance of 4+3=7; with a drag distance of 10 that still counts
        // as a click.
        if (std::exchange(m_afterDoubleClick, false) || mouse->button() != Qt::LeftButton || m_pressedPane != pane ||
            (mouse->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance() ||
            pane->textCursor().hasSelection()) {
            break;
        }
        const QPoint inDocument =
            m_pressAt + QPoint(pane->horizontalScrollBar()->value(), pane->verticalScrollBar()->value());
        // With Qt::ExactHit, a point beside the text, such as past the end of a line, gives -1,
        // and no lookup is started.
        m_pendingPosition = pane->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
        if (m_pendingPosition >= 0) {
            // A second click would make it a double-click, which hides the pane instead.
            m_clickTimer->start(QApplication::doubleClickInterval());
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // A double-click cancels any lookup still waiting on the timer.
        m_clickTimer->stop();
        m_pendingPosition = -1;
        m_afterDoubleClick = true; // its release is no click of its own
        break;
    default:
        break;
    }
}

dictionary::Dictionary* WordLookup::OpenDictionary()
{
    if (!m_triedOpen) {
        // Opening is tried only once. After a failure, every click shows the saved message instead
        // of trying to open again. The pronouncer is created even when the dictionary is missing.
        m_triedOpen = true;
        const std::string path =
            m_parts.dictionaryFile.empty() ? dictionary::ShippedDictionaryPath() : m_parts.dictionaryFile;
        dictionary::OpenFailure failure;
        m_dictionary = dictionary::Dictionary::Open(path, failure);
        if (m_dictionary == nullptr) {
            m_unavailable = Reason(failure);
        }
        m_pronouncer = std::make_unique<ModulePronouncer>();
    }
    return m_dictionary.get();
}

void WordLookup::ShowWordAt(QTextEdit* pane, int position)
{
    const QString text = pane->toPlainText();
    const auto [start, end] = dictionary::WordSpanAt(text, position);
    // WordSpanAt gives the word's [start, end); equal values mean there is no word at the
    // position.
    if (start == end) {
        return;
    }
    const std::string word = text.mid(start, end - start).toStdString();
    if (dictionary::Dictionary* book = OpenDictionary()) {
        m_shown = book->LookUp(word, m_pronouncer.get());
    } else {
        m_shown = dictionary::LookUpResult{};
        m_shown.status = dictionary::LookUpStatus::Unavailable;
        m_shown.word = dictionary::CleanClickedText(word);
    }
    // The word is kept with the written sentence; the current pane may show only a piece of it.
    const QString whole = m_parts.wholePane != nullptr ? m_parts.wholePane->toPlainText() : QString();
    // The clicked pane's text is replaced by the whole pane's text only when the current pane was
    // clicked and its trimmed text is found inside the whole sentence. simplified() then folds
    // line breaks and runs of spaces into single spaces.
    m_shownSentence = pane == m_parts.currentPane && whole.contains(text.trimmed()) ? whole : text;
    m_shownSentence = m_shownSentence.simplified();
    m_popup->ShowResult(m_shown, m_unavailable, WordRect(pane, start, end));
    if (m_shown.status == dictionary::LookUpStatus::Found) {
        // wordBook() is called so that m_book exists before it is used. Load is tried again on
        // later lookups until it once succeeds.
        wordBook();
        if (!m_bookLoaded) {
            m_bookLoaded = m_book->Load();
        }
        const dictionary::Summary summary = dictionary::Summarise(m_shown);
        // The check uses the same Summarise headword that AddShownWord stores, so it matches the
        // words already kept.
        if (m_book->Contains(summary.headword)) {
            m_popup->addButton()->setEnabled(false);
            m_popup->ShowStatus(QStringLiteral("已在生词本中"));
        }
    }
}

void WordLookup::AddShownWord()
{
    if (m_shown.status != dictionary::LookUpStatus::Found) {
        return;
    }
    const dictionary::Summary summary = dictionary::Summarise(m_shown);
    dictionary::KeptWord kept;
    kept.word = summary.headword;
    kept.phonetic = summary.phonetic;
    kept.meaning = summary.meaning;
    kept.sentence = m_shownSentence.toStdString();
    kept.added = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    dictionary::WordBook& book = wordBook();
    if (!m_bookLoaded) {
        m_bookLoaded = book.Load();
    }
    // The add button is turned off before Add, so the same popup cannot add the word twice, even
    // when the save fails.
    m_popup->addButton()->setEnabled(false);
    if (book.Add(kept)) {
        // A successful save resets the flag. The sequence fail, fail, succeed, fail therefore
        // shows the long message, the short note, the confirmation, and then the long message
        // again.
        m_saveFailureShown = false;
        m_popup->ShowStatus(QStringLiteral("已加入生词本"));
    } else if (!m_saveFailureShown) {
        // Said once; the word stays in the book and is written with the next save that works.
        m_saveFailureShown = true;
        m_popup->ShowStatus(QStringLiteral("已加入生词本，但无法保存：%1\n单词不会丢失，下次保存时一并写入。")
                                .arg(QString::fromStdString(book.problem())));
    } else {
        m_popup->ShowStatus(QStringLiteral("已加入生词本（尚未保存）"));
    }
    // m_dialog is a QPointer and becomes null once the dialog is deleted on close, so the list is
    // refreshed only while the dialog is open.
    if (m_dialog != nullptr) {
        m_dialog->Refresh();
    }
}

void WordLookup::SpeakShownWord()
{
    if (m_shown.status != dictionary::LookUpStatus::Found) {
        return;
    }
    const std::string text =
        m_shown.parts.size() == 1 && m_shown.parts.front().found ? m_shown.parts.front().entry.headword : m_shown.word;
    if (m_speech == nullptr) {
        m_speech = std::move(platform::Media().CreateImportTools().speech);
    }
    import::PcmAudio audio;
    const import::MediaStatus spoken =
        m_speech != nullptr ? m_speech->Speak(text, audio) : import::MediaStatus{"语音合成不可用"};
    if (!spoken.ok()) {
        m_popup->ShowStatus(QStringLiteral("无法朗读：") + QString::fromStdString(spoken.error));
        return;
    }
    if (m_voiceFolder == nullptr) {
        // One temporary folder is created once and reused. Every word is written to the same
        // word.wav, so the player is stopped before that file is rewritten.
        m_voiceFolder = std::make_unique<QTemporaryDir>();
    }
    const QString file = m_voiceFolder->filePath(QStringLiteral("word.wav"));
    if (m_voice != nullptr) {
        m_voice->Stop();
    }
    QFile wav(file);
    const QByteArray bytes = practice::WavBytes(audio);
    // The folder may have failed to be created, and a short write or a failed flush would leave a
    // partial file, so each of these is reported instead of playing.
    if (!m_voiceFolder->isValid() || !wav.open(QIODevice::WriteOnly) || wav.write(bytes) != bytes.size() ||
        !wav.flush()) {
        m_popup->ShowStatus(QStringLiteral("无法朗读：无法写入临时文件"));
        return;
    }
    // The file is closed before the player opens it, so all of its bytes are on disk.
    wav.close();
    if (m_voice == nullptr) {
        // The player is created once and set to start by itself and play once, so the Open below
        // is enough to start playback.
        m_voice = platform::Media().CreatePlayer();
        m_voice->SetAutoStart(true);
        m_voice->SetPlayCount(1);
    }
    m_voice->Open(file.toStdString());
}

void WordLookup::ShowWordBook()
{
    // At most one dialog exists at a time; a second request brings the open one to the front.
    if (m_dialog != nullptr) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_dialog = new WordBookDlg(wordBook(), m_parts.dialogParent);
    // With WA_DeleteOnClose, closing the dialog deletes it and clears m_dialog, so the next call
    // builds a fresh dialog. open() shows it window-modal without blocking.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

} // namespace lectoria::ui
