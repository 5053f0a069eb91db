// SPDX-License-Identifier: GPL-3.0-or-later
#include "LessonOpener.h"

#include <QMessageBox>

#include "CProgressCtrlStart.h"
#include "CSelectSubjectDlg.h"
#include "GrammarAnalysisDlg.h"
#include "CSelectTextDlg.h"
#include "CSpecialListBox.h"
#include "ImportLessonDlg.h"
#include "NotesKeeper.h"
#include "ReadingController.h"
#include "SearchWorker.h"
#include "grammar/TextRules.h"
#include "library/Books.h"
#include "library/Library.h"
#include "library/UserLibrary.h"
#include "reading/ReadingSession.h"
#include "search/TopicSearch.h"

namespace lectoria::ui {

// parts.session must not be null and must outlive the opener, which keeps a reference to it.
LessonOpener::LessonOpener(const settings::Settings& settings, ChangePreferences changePreferences, const Parts& parts,
                           QObject* parent)
    : QObject(parent), m_settings(settings), m_changePreferences(std::move(changePreferences)),
      m_session(*parts.session), m_parts(parts)
{}

// Deletes a restore search that is still running when the opener goes away.
LessonOpener::~LessonOpener()
{
    delete m_restoreSearch;
    m_restoreSearch = nullptr;
}

// While the last topic search is being restored, the opening and import commands return at once.
bool LessonOpener::restoring() const
{
    return m_restoreSearch != nullptr;
}

// Reading stops before the lesson changes, so the reading loop never works on a list that is being
// replaced.
void LessonOpener::SwitchToLesson(const std::string& lessonPath)
{
    m_parts.reading->loop().StopReading();
    m_session.OpenLesson(lessonPath);
    // Whatever was typed while the dialog ran belongs to the old list's notes.
    SaveNotes();
    FillLessonList();
}

void LessonOpener::SaveNotes()
{
    m_parts.notes->SaveNow();
}

void LessonOpener::FillLessonList()
{
    ReloadLesson();
    // The notes themselves are read when a sentence is shown; a lesson without a note file gets
    // one now, as opening a text always did.
    m_parts.notes->store().Lesson(m_session.lessonPath()).CreateIfMissing(m_session.sentenceCount());
}

// Any earlier list problem is cleared first. The restore search sets its own problem after calling
// this.
void LessonOpener::FillTopicResults(const std::vector<std::string>& items, const std::vector<std::string>& highlights)
{
    m_parts.reading->SetListProblem(std::string());
    m_session.SetSentences(reading::TopicResultSentences(items, highlights));
}

// A listing error is shown as the list problem. A lesson that cannot be listed still gets its
// sentence list, from whatever names were read.
void LessonOpener::ReloadLesson()
{
    const library::FolderListing lesson = library::ListLesson(m_session.lessonPath());
    m_session.SetSentences(reading::LessonSentences(lesson.names));
    m_parts.reading->SetListProblem(lesson.error);
}

void LessonOpener::SelectAllAndRead()
{
    m_parts.list->SelectAllItems();
    m_parts.reading->loop().StartReading();
}

// Runs only once per opener. A lesson is restored at once; an empty lesson path still ends with
// FinishRestore, which starts reading.
void LessonOpener::RestoreLastState()
{
    if (m_restored) {
        return;
    }
    m_restored = true;
    if (!m_session.isTopic()) {
        if (!m_session.lessonPath().empty()) {
            FillLessonList();
        }
        FinishRestore(true);
        return;
    }

    // Topic mode: the last search runs again off the window's thread, with its progress shown.
    m_parts.progress->setRange(0, 0);
    m_parts.progress->setValue(0);
    m_parts.progress->show();
    search::SearchRequest request;
    request.strFullPath = m_session.lessonPath();
    request.strSubjectBook = m_session.topic().book;
    request.allText = search::AllOfText(m_session.topic().word);
    request.anyText = search::AnyOfText(m_session.topic().word);
    request.strSubjectGrammar = m_session.topic().grammar;
    m_restoreSearch = new SearchWorker(this);
    connect(m_restoreSearch, &SearchWorker::progress, this, [this](int done, int total) {
        m_parts.progress->setRange(0, total);
        m_parts.progress->setValue(done);
    });
    connect(m_restoreSearch, &SearchWorker::finished, this, [this](const SearchOutcome& outcome) {
        m_restoreSearch->deleteLater();
        m_restoreSearch = nullptr;
        // A book or lesson gone since last time still lets the rest be read, but the user is told.
        FillTopicResults(outcome.results.Items(), outcome.results.Highlights());
        // The parser's own problem takes the place of the summary of per-book problems.
        m_parts.reading->SetListProblem(outcome.parserProblem.empty() ? search::ProblemSummary(outcome.results.problems)
                                                                      : outcome.parserProblem);
        FinishRestore(true);
    });
    m_restoreSearch->Start(request, nullptr, m_settings.isSearchByParser);
}

// Every sentence is chosen, so reading covers the whole list.
void LessonOpener::FinishRestore(bool read)
{
    m_parts.progress->hide();
    m_parts.list->SelectAllItems();
    if (read) {
        m_parts.reading->loop().StartReading();
    }
}

// A runner, when one is set, stands in for exec and decides whether the dialog was confirmed.
void LessonOpener::OpenText()
{
    if (restoring()) {
        return;
    }
    SaveNotes();
    CSelectTextDlg dialog(m_session.lessonPath(),
                          library::LibraryBookList(library::LibraryRootOf(m_session.lessonPath())),
                          m_parts.dialogParent);
    const bool confirmed =
        m_parts.runners->runTextDialog ? m_parts.runners->runTextDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed) {
        // A cancelled text dialog can still ask for an import, which then opens the import dialog.
        if (dialog.importRequested()) {
            ImportLesson();
        }
        return;
    }
    SwitchToLesson(dialog.strFullPath());
    if (dialog.selectAndRead()) {
        SelectAllAndRead();
    } else {
        m_parts.reading->UpdatePlaylist();
    }
}

// Notes are saved before the switch and again inside SwitchToLesson, after reading has stopped.
void LessonOpener::OpenLessonFolder(const std::string& lessonPath)
{
    SaveNotes();
    SwitchToLesson(lessonPath);
    m_parts.reading->UpdatePlaylist();
}

void LessonOpener::OpenTopic()
{
    OpenTopicFrom({});
}

// The preset changes the filled-in input before the dialog shows it. On confirm, reading stops,
// the topic opens, the parser choice is stored in the preferences, notes are saved and the results
// fill the list.
void LessonOpener::OpenTopicFrom(const std::function<void(TopicSearchInput&)>& preset)
{
    if (restoring()) {
        return;
    }
    SaveNotes();
    TopicSearchInput input;
    input.strFullPath = m_session.lessonPath();
    input.bookList = library::LibraryBookList(library::LibraryRootOf(m_session.lessonPath()));
    input.strSubjectBook = m_session.topic().book;
    input.strSubjectWord = m_session.topic().word;
    input.strSubjectGrammar = m_session.topic().grammar;
    input.isSearchByParser = m_settings.isSearchByParser;
    if (preset) {
        preset(input);
    }
    CSelectSubjectDlg dialog(input, m_parts.dialogParent);
    const bool confirmed =
        m_parts.runners->runTopicDialog ? m_parts.runners->runTopicDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!confirmed) {
        return;
    }
    m_parts.reading->loop().StopReading();
    m_session.OpenTopic({dialog.strSubjectWord(), dialog.strSubjectBook(), dialog.strSubjectGrammar()});
    m_changePreferences(
        [byParser = dialog.isSearchByParser()](settings::Settings& settings) { settings.isSearchByParser = byParser; });
    SaveNotes();
    FillTopicResults(dialog.resultItems(), dialog.highlightWords());
    if (dialog.selectAndRead()) {
        SelectAllAndRead();
    } else {
        m_parts.reading->UpdatePlaylist();
    }
}

// The word is lowercased and given a trailing "+", so "Apple" becomes "apple+". The book is kept
// and the grammar reset to its default.
void LessonOpener::OpenTopicWithWord(const QString& word)
{
    if (word.isEmpty()) {
        QMessageBox::information(m_parts.dialogParent, QStringLiteral("Lectoria"), QStringLiteral("请选择一个单词!"));
        return;
    }
    m_session.SetTopic(
        {grammar::ToLowerAscii(word.toStdString()) + "+", m_session.topic().book, settings::kDefaultSubjectGrammar});
    OpenTopic();
}

// In topic mode no book is preselected. A lesson path without a library root falls back to the
// user library.
void LessonOpener::ImportLesson()
{
    if (restoring()) {
        return;
    }
    SaveNotes();
    // The dialog can play its preview's sentences, which must not sound over the reading.
    if (m_parts.reading->loop().isReading()) {
        m_parts.reading->loop().PauseReading();
    }
    std::string root = library::LibraryRootOf(m_session.lessonPath());
    if (root.empty()) {
        root = library::UserLibraryDirectory();
    }
    ImportLessonDlg dialog(root, library::LibraryBookNames(root),
                           m_session.isTopic() ? std::string() : library::BookNameOf(m_session.lessonPath()),
                           m_parts.dialogParent);
    // The lesson is opened only when the dialog was accepted with a lesson path. Reading is not
    // started, only the list chosen and the playlist updated.
    const bool imported = m_parts.runners->runImportDialog ? m_parts.runners->runImportDialog(dialog)
                                                           : dialog.exec() == QDialog::Accepted;
    if (!imported || dialog.lessonPath().empty()) {
        return;
    }
    SwitchToLesson(dialog.lessonPath());
    // A lesson just made is there to be read: every sentence chosen, so that F2 starts at once.
    m_parts.list->SelectAllItems();
    m_parts.reading->UpdatePlaylist();
}

// An empty chosen topic, like a cancelled dialog, leaves the current list as it is.
void LessonOpener::AnalyseSentence(const QString& sentence)
{
    GrammarAnalysisDlg dialog(sentence, m_parts.dialogParent);
    const bool chosen = m_parts.runners->runAnalysisDialog ? m_parts.runners->runAnalysisDialog(dialog)
                                                           : dialog.exec() == QDialog::Accepted;
    if (!chosen || dialog.chosenTopic().empty()) {
        return;
    }
    // The chosen topic alone, judged the way it was found: topic words left from the last search
    // would hide what it shows. Without books chosen yet, the sentence's own book is a start.
    OpenTopicFrom([topic = dialog.chosenTopic(), byParser = dialog.chosenByParser(),
                   book = library::BookNameOf(m_session.lessonPath())](TopicSearchInput& input) {
        // The word field becomes the single character "+", so only the chosen grammar topic
        // filters the results.
        input.strSubjectWord.assign(1, '+');
        input.strSubjectGrammar = topic;
        input.isSearchByParser = byParser;
        if (input.strSubjectBook.empty()) {
            input.strSubjectBook = book;
        }
    });
}

} // namespace lectoria::ui
