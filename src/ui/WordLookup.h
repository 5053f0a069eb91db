// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QPoint>
#include <QPointer>

#include "dictionary/Dictionary.h"
#include "WordBookDlg.h"
#include "dictionary/WordBook.h"

class QEvent;
class QTemporaryDir;
class QTextEdit;
class QTimer;
class QWidget;

namespace lectoria::import {
class ISpeechSynthesizer;
}
namespace lectoria::platform {
class ISentencePlayer;
}

namespace lectoria::ui {

class WordPopup;

/// What the word look-up works with.
struct WordLookupParts
{
    QTextEdit* currentPane = nullptr;
    QTextEdit* wholePane = nullptr;
    QWidget* dialogParent = nullptr;
    std::string dictionaryFile; ///< empty: the dictionary the program ships
    std::string wordBookFile;   ///< empty: the word book in the user's data folder
};

/// Looking a word up: a click on a word of the current-sentence or whole-sentence pane (while
/// reading or not) opens a popup beside it with the dictionary's entry; the popup says the word
/// and keeps it, with its sentence, in the word book ("生词本"), which a dialog lists.
/// The dictionary is opened on the first click; when it cannot be, the popup says why.
class WordLookup : public QObject
{
    Q_OBJECT

public:
    WordLookup(const WordLookupParts& parts, QObject* parent);
    ~WordLookup() override;

    /// Watches a pointer event of a pane's viewport: a click that is not part of a double-click, a
    /// drag or a selection looks up the word under it once the double-click time has passed.
    /// Never takes the event, so the panes' own clicks work as before.
    void WatchPaneMouse(QWidget* viewport, QEvent* event);
    /// Looks up the word at character `position` of `pane` and shows the popup beside it.
    void ShowWordAt(QTextEdit* pane, int position);
    /// Opens the word book's dialog.
    void ShowWordBook();

    WordPopup* popup() const { return m_popup; }
    WordBookDlg* wordBookDialog() const { return m_dialog; }
    dictionary::WordBook& wordBook();

private:
    void AddShownWord();
    void SpeakShownWord();
    dictionary::Dictionary* OpenDictionary();

    WordLookupParts m_parts;
    WordPopup* m_popup = nullptr;
    QTimer* m_clickTimer = nullptr;
    QPointer<QTextEdit> m_pressedPane;
    QPoint m_pressAt;
    int m_pendingPosition = -1;
    bool m_afterDoubleClick = false;

    bool m_triedOpen = false;
    std::unique_ptr<dictionary::Dictionary> m_dictionary;
    QString m_unavailable;
    std::unique_ptr<dictionary::IPronouncer> m_pronouncer;

    std::unique_ptr<dictionary::WordBook> m_book;
    bool m_bookLoaded = false;
    bool m_saveFailureShown = false;
    QPointer<WordBookDlg> m_dialog;

    dictionary::LookUpResult m_shown;
    QString m_shownSentence;

    std::unique_ptr<import::ISpeechSynthesizer> m_speech;
    std::unique_ptr<platform::ISentencePlayer> m_voice;
    std::unique_ptr<QTemporaryDir> m_voiceFolder;
};

} // namespace lectoria::ui
