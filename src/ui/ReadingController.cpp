// SPDX-License-Identifier: GPL-3.0-or-later
// Reading aloud in the window: the session's sentences, the three panes, the status line and the loop's
// clock.
#include "ReadingController.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "DeferredMedia.h"
#include "NotesKeeper.h"
#include "ReadingTimers.h"
#include "SentencePanes.h"
#include "library/Library.h"
#include "reading/IMediaPlayer.h"
#include "reading/Panes.h"

namespace lectoria::ui {

// The timer callbacks dereference m_loop, which is made after them, and the loop needs the timers;
// the temp folder is created before the renderer is given it, and an empty tempDir falls back to
// library::DefaultTempDir().
ReadingController::ReadingController(const settings::Settings& settings, reading::ReadingSession& session,
                                     reading::IMediaPlayer& player, const std::string& tempDir,
                                     const ReadingControls& controls, NotesKeeper& notes, QObject* parent)
    : QObject(parent), m_settings(settings), m_session(session), m_player(player), m_controls(controls), m_notes(notes),
      m_audio(tempDir.empty() ? library::DefaultTempDir() : tempDir)
{
    m_audio.CreateTempDir();
    m_player.SetAutoStart(true);
    m_player.SetPlayCount(1);
    m_panes = std::make_unique<SentencePanes>(controls.wholePane, controls.currentPane, controls.grammarPane);
    m_timers = new ReadingTimers([this] { m_loop->OnPollTick(); },
                                 [this](reading::IReadingClock::Wait wait) { m_loop->OnWaitEnded(wait); }, this);
    m_loop = std::make_unique<reading::ReadingLoop>(m_settings, m_session, m_player, m_audio, *m_timers, *this);
    m_renderer = std::make_unique<platform::DeferredRenderer>(m_audio.tempDir());
    // No recorder until SetRecorder passes one, along with the same renderer.
    m_loop->SetPractice(m_renderer.get(), nullptr);
    // The paths here that fill the grammar pane hold a QSignalBlocker, so only the learner's
    // typing reaches OnGrammarPaneChanged.
    connect(m_controls.grammarPane, &QPlainTextEdit::textChanged, this, &ReadingController::OnGrammarPaneChanged);
}

ReadingController::~ReadingController()
{
    // The loop stops before the player and renderer it was given, and the folder goes last, after
    // the renderer is released.
    m_loop->Shutdown();
    m_player.Stop();
    m_renderer->Release();
    m_audio.RemoveTempDir();
}

// Unlike the destructor it leaves the player alone and deletes only the audio inside the folder;
// the destructor later repeats the loop and renderer calls.
void ReadingController::Shutdown()
{
    m_loop->Shutdown();
    m_renderer->Release();
    m_audio.DeleteTempAudio();
}

void ReadingController::SetRecorder(reading::IShadowRecorder* recorder)
{
    m_loop->SetPractice(m_renderer.get(), recorder);
}

std::string ReadingController::CurrentAudioPath() const
{
    const int listIndex = m_loop->currentListIndex();
    // A negative index means no sentence is current and gives an empty path.
    return listIndex < 0 ? std::string() : AudioPath(listIndex);
}

void ReadingController::ShadowingFailed(const std::string& why)
{
    emit shadowingFailed(QString::fromStdString(why));
}

void ReadingController::RefreshSentence()
{
    // Leaves the grammar pane as it is, so a resize neither saves nor reloads a note.
    ShowCurrentSentence(m_session.position());
    ShowWholeSentence(m_session.position());
}

void ReadingController::SetListProblem(std::string problem)
{
    m_listProblem = std::move(problem);
    // Redraws with the last sentence problem, kept in m_statusProblem.
    UpdateStatusLine(m_statusProblem);
}

void ReadingController::ShowItemText(int row)
{
    if (row < 0 || row >= m_session.sentenceCount()) {
        return;
    }
    m_controls.statusLine->setText(QString::fromStdString(m_session.sentence(row).text));
    // Out-of-range rows leave the line alone; the flag lets PointerLeftList restore the reading
    // state.
    m_statusShowsItem = true;
}

void ReadingController::PointerLeftList()
{
    // Only when an item's text is on show, so the line is not rewritten otherwise.
    if (m_statusShowsItem) {
        UpdateStatusLine(m_statusProblem);
    }
}

std::string ReadingController::ItemText(int listIndex) const
{
    return m_session.sentence(listIndex).text;
}

std::string ReadingController::AudioPath(int listIndex) const
{
    return m_session.AudioPathOf(listIndex);
}

void ReadingController::ShowPanes(int position)
{
    ShowCurrentSentence(position);
    ShowWholeSentence(position);
    ShowGrammarNote(position);
}

void ReadingController::ShowCurrentSentence(int position)
{
    // position is 1-based into the loop's chosen indices; 0 or past the end leaves the pane as it
    // was.
    if (position < 1 || position > m_loop->chosenCount()) {
        return;
    }
    const int listIndex = m_loop->chosenIndices()[static_cast<std::size_t>(position - 1)];
    // Only topic sessions carry highlights; in a lesson the current sentence shows without them.
    const std::string highlights = m_session.isTopic() ? m_session.sentence(listIndex).highlights : std::string();
    m_panes->ShowCurrentSentence(reading::CurrentSentenceText(ItemText(listIndex)), highlights,
                                 m_settings.colorTable[settings::kCurrentText],
                                 m_settings.colorTable[settings::kWholeText]);
    m_controls.focusAfterShow->setFocus();
}

void ReadingController::ShowWholeSentence(int position)
{
    if (position < 1 || position > m_loop->chosenCount()) {
        return;
    }
    const int listIndex = m_loop->chosenIndices()[static_cast<std::size_t>(position - 1)];
    // A topic shows the text of the lesson the sentence comes from; otherwise the whole text is
    // composed from every sentence of the session, not only the chosen ones, with the current
    // item's text passed alongside.
    if (m_session.isTopic()) {
        m_panes->ShowWholeText(reading::TopicLessonText(m_session.sentence(listIndex).itemPath),
                               m_settings.colorTable[settings::kWholeText]);
        return;
    }
    std::vector<std::string> items;
    items.reserve(m_session.sentences().size());
    for (const reading::SentenceRef& ref : m_session.sentences()) {
        items.push_back(ref.text);
    }
    m_panes->ShowWholeSentence(reading::ComposeWholeSentence(items, ItemText(listIndex)),
                               m_settings.colorTable[settings::kWholeText],
                               m_settings.colorTable[settings::kCurrentText]);
}

ReadingController::NoteTarget ReadingController::NoteTargetOf(int listIndex) const
{
    NoteTarget target;
    target.listIndex = listIndex;
    // An out-of-range index gives a target with an empty lesson and a default slot.
    if (listIndex < 0 || listIndex >= m_session.sentenceCount()) {
        return target;
    }
    const reading::SentenceRef& ref = m_session.sentence(listIndex);
    target.slot = notes::SlotOfTitle(ref.text);
    target.lesson = m_session.LessonOf(listIndex);
    return target;
}

void ReadingController::ShowGrammarNote(int position)
{
    if (position < 1 || position > m_loop->chosenCount()) {
        return;
    }
    const NoteTarget target = NoteTargetOf(m_loop->chosenIndices()[static_cast<std::size_t>(position - 1)]);
    // Moving on to another sentence is a moment to write what was typed for the last one.
    if (m_notes.store().dirty() && (target.lesson != m_shownNote.lesson || target.slot.line != m_shownNote.slot.line)) {
        m_notes.SaveNow();
    }
    m_shownNote = target;
    // Held to the end of the method, so filling or clearing the pane here never writes it back as
    // typing.
    const QSignalBlocker blocker(m_controls.grammarPane);
    std::string refusal;
    // A slot that is not kept, or a lesson whose notes cannot be read, gives an empty read-only
    // pane with the reason as placeholder, which OnGrammarPaneChanged then ignores.
    if (!target.slot.kept()) {
        refusal = notes::NotKeptText(target.slot);
    } else {
        notes::LessonNotes& lesson = m_notes.store().Lesson(target.lesson);
        // What another program wrote since the lesson was last read shows; the pane's typing then
        // starts from the line as shown here.
        lesson.Reload();
        if (lesson.state() == notes::LessonNotes::State::Unreadable) {
            refusal = lesson.loadError() + "。为免覆盖，此课的笔记暂不能编辑。";
        } else {
            m_controls.grammarPane->setReadOnly(false);
            m_controls.grammarPane->setPlaceholderText(QString());
            m_panes->ShowGrammarNote(lesson.NoteLine(target.slot.line));
            return;
        }
    }
    m_controls.grammarPane->clear();
    m_controls.grammarPane->setReadOnly(true);
    m_controls.grammarPane->setPlaceholderText(QString::fromStdString(refusal));
}

void ReadingController::RefreshGrammarNote()
{
    // A refusal on show has nothing to refresh; the blocker keeps the redraw from counting as
    // typing.
    if (!m_shownNote.slot.kept() || m_controls.grammarPane->isReadOnly()) {
        return;
    }
    const QSignalBlocker blocker(m_controls.grammarPane);
    m_panes->ShowGrammarNote(m_notes.store().Lesson(m_shownNote.lesson).NoteLine(m_shownNote.slot.line));
}

void ReadingController::OnGrammarPaneChanged()
{
    if (!m_shownNote.slot.kept() || m_controls.grammarPane->isReadOnly()) {
        return;
    }
    notes::LessonNotes& lesson = m_notes.store().Lesson(m_shownNote.lesson);
    // Each change stores the whole pane text as that line's note.
    const notes::NoteStatus status =
        lesson.SetNoteText(m_shownNote.slot.line, m_controls.grammarPane->toPlainText().toStdString());
    // Each distinct message is shown once, so keystrokes that keep meeting the same problem raise
    // no new dialogs.
    if (!status.ok && status.message != m_lastNoteProblem) {
        m_lastNoteProblem = status.message;
        QMessageBox::warning(m_controls.messageParent, QStringLiteral("Lectoria"),
                             QString::fromStdString(status.message));
    }
    m_notes.NoteTyped();
}

void ReadingController::ClearPanes()
{
    const QSignalBlocker blocker(m_controls.grammarPane);
    m_panes->Clear();
    // With no sentence on screen a typed note would belong to nothing.
    m_shownNote = NoteTarget{};
    m_controls.grammarPane->setReadOnly(true);
    m_controls.grammarPane->setPlaceholderText(QStringLiteral("选中句子后可在此写语法笔记。"));
}

void ReadingController::UpdateStatusLine(const std::string& problem)
{
    // Kept so RefreshStatusLine, SetListProblem and PointerLeftList can redraw the line with the
    // same problem.
    m_statusProblem = problem;
    reading::StatusInput input;
    input.isSelectSubject = m_session.isTopic();
    input.strFullPath = m_session.lessonPath();
    input.strSubjectWord = m_session.topic().word;
    input.strSubjectGrammar = m_session.topic().grammar;
    input.strSubjectBook = m_session.topic().book;
    input.isReading = m_loop->isReading();
    input.chosenCount = m_loop->chosenCount();
    input.repeatRound = m_loop->repeatRound();
    input.nNowPlayNum = m_session.position();
    input.practice = m_loop->PracticeText();
    std::string text = reading::StatusLineText(input);
    // A sentence that cannot be heard is the more recent news; a lesson that could not be listed
    // stays in view until the list is filled again.
    const std::string& shown = problem.empty() ? m_listProblem : problem;
    if (!shown.empty()) {
        text += " [" + shown + "]";
    }
    m_controls.statusLine->setText(QString::fromStdString(text));
    // Scrolls a long line back to its start; the item flag clears because the reading state is on
    // show again.
    m_controls.statusLine->setCursorPosition(0);
    m_statusShowsItem = false;
}

void ReadingController::UpdatePlaylist()
{
    m_loop->UpdatePlaylist(m_session.chosen());
    // While reading, the position may now point at another sentence: the panes follow it, so that
    // a note typed belongs to the sentence on screen.
    const int position = m_session.position();
    // Comparing list indices with the shown note skips the redraw when the same sentence is still
    // under the position.
    if (m_loop->isReading() && position >= 1 && position <= m_loop->chosenCount() &&
        m_loop->chosenIndices()[static_cast<std::size_t>(position - 1)] != m_shownNote.listIndex) {
        ShowPanes(position);
    }
}

} // namespace lectoria::ui
