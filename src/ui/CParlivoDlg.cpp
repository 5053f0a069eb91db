// SPDX-License-Identifier: GPL-3.0-or-later
#include "CParlivoDlg.h"

#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ButtonStyle.h"
#include "CProgressCtrlStart.h"
#include "CSetListColorDlg.h"
#include "CVolumeControl.h"
#include "DeferredMedia.h"
#include "FramelessResizer.h"
#include "HalftoneBand.h"
#include "NotesKeeper.h"
#include "SearchWorker.h"
#include "SentencePanes.h"
#include "SpeakingPractice.h"
#include "TitleBar.h"
#include "WindowColours.h"
#include "WindowCommands.h"
#include "WordLookup.h"
#include "library/Library.h"
#include "reading/IMediaPlayer.h"

namespace lectoria::ui {

namespace {

/// The output volume when the window has no real player (tests): kept in memory.
class MemoryVolume : public IVolume
{
public:
    // Reads and writes only this object's copy, so changes never reach any audio output.
    ChannelVolume Get() const override { return m_volume; }
    void Set(ChannelVolume volume) override { m_volume = volume; }

private:
    // Starts with both channels at the maximum.
    ChannelVolume m_volume{kVolumeMax, kVolumeMax};
};

} // namespace

// `options.profile` is dereferenced at once and kept by reference, so it must be non-null and
// outlive the window.
CParlivoDlg::CParlivoDlg(const MainWindowOptions& options, QWidget* parent)
    : QWidget(parent), m_profile(*options.profile),
      m_settings(settings::LoadSettings(*options.profile, WindowColours::ButtonFace()))
{
    // The listener is attached after Restore, so the restore's own changes are not written back
    // through it.
    m_session.Restore(m_settings);
    // The profile's fields of what is being read follow the session, so that the settings always
    // read as the profile would be written.
    m_session.Listen([this](const reading::ReadingSession::Notice& notice) {
        using Change = reading::ReadingSession::Change;
        // Only a change of source or position is copied into the settings; other notices leave
        // them as they are.
        if (notice.change == Change::Source || notice.change == Change::Position) {
            m_session.WriteTo(m_settings);
        }
    });
    EnableQuickToolTips();
    setWindowTitle(QStringLiteral("Lectoria"));
    setWindowIcon(ProgramIcon());
    // A player given in the options is used but not owned; otherwise the window makes and owns its
    // own, and only that one drives a real volume (see CreateControls).
    if (options.player != nullptr) {
        m_player = options.player;
    } else {
        m_ownPlayer = std::make_unique<platform::DeferredPlayer>();
        m_player = m_ownPlayer.get();
    }

    // The library is opened before any control exists.
    OpenLibrary(options);
    SweepStagingFolders();

    // The controls must exist before the colour and layout helpers below collect pointers to them,
    // and the lists are filled from the settings loaded above.
    CreateControls();
    FillDropDownLists();
    ColouredControls coloured;
    coloured.window = this;
    coloured.client = m_client;
    coloured.titleBar = m_titleBar;
    coloured.statusLine = m_statusLine;
    coloured.repeatCaption = m_repeatCaption;
    coloured.intervalCaption = m_intervalCaption;
    coloured.speedCaption = m_speedCaption;
    coloured.list = m_sentenceList;
    coloured.wholePane = m_wholePane;
    coloured.currentPane = m_currentPane;
    coloured.grammarPane = m_grammarPane;
    // The button list is rebuilt at each call, the bottom-bar buttons in table order and the
    // speaking button last.
    coloured.buttons = [this] {
        std::vector<QPushButton*> buttons;
        for (const auto& [id, pushButton] : m_buttons) {
            buttons.push_back(pushButton);
        }
        buttons.push_back(m_shadowButton);
        return buttons;
    };
    m_colours = new WindowColours(m_settings, PreferenceChanger(), coloured, this);
    m_colours->Apply();
    connect(m_colours, &WindowColours::statusColorsChanged, this, [this] { m_reading->RefreshStatusLine(); });

    // The progress bar stays hidden until a restore shows it.
    m_restoreProgress->hide();

    ClientControls placed;
    placed.client = m_client;
    placed.titleBar = m_titleBar;
    placed.band = m_band;
    placed.button = [this](WindowCommandId id) { return button(id); };
    placed.repeatList = m_repeatList;
    placed.intervalList = m_intervalList;
    placed.repeatCaption = m_repeatCaption;
    placed.intervalCaption = m_intervalCaption;
    placed.speedList = m_speedList;
    placed.speedCaption = m_speedCaption;
    placed.shadowButton = m_shadowButton;
    placed.statusLine = m_statusLine;
    placed.list = m_sentenceList;
    placed.wholePane = m_wholePane;
    placed.currentPane = m_currentPane;
    placed.grammarPane = m_grammarPane;
    placed.progress = m_restoreProgress;
    // The arranger keeps the volume made in CreateControls, which outlives it as a member of the
    // window.
    m_arranger = new PaneArranger(m_settings, PreferenceChanger(), placed, *m_volume, this);
    // laidOut can come before the reading controller exists, hence the null check; in full-screen
    // view the buttons are not restyled.
    connect(m_arranger, &PaneArranger::laidOut, this, [this] {
        if (!m_arranger->state().isFullScreen) {
            m_colours->RestyleButtons();
        }
        if (m_reading != nullptr) {
            m_reading->RefreshSentence();
        }
    });
    connect(m_arranger, &PaneArranger::clientMenuRequested, this, [this](QPoint globalPos) {
        QMenu* menu = m_commands->CreateClientMenu(this);
        // The menu deletes itself once closed, so each request builds a fresh one and none piles
        // up.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    });

    m_notes = new NotesKeeper(this);
    ReadingControls controls;
    controls.statusLine = m_statusLine;
    controls.wholePane = m_wholePane;
    controls.currentPane = m_currentPane;
    controls.grammarPane = m_grammarPane;
    controls.focusAfterShow = m_intervalCaption;
    controls.messageParent = this;
    // The reading controller takes the notes keeper made just above, and the session and settings
    // held by the window.
    m_reading =
        std::make_unique<ReadingController>(m_settings, m_session, *m_player, options.tempDir, controls, *m_notes);
    connect(m_notes, &NotesKeeper::notesReplaced, this, [this] { m_reading->RefreshGrammarNote(); });
    LessonOpener::Parts opening;
    opening.list = m_sentenceList;
    opening.session = &m_session;
    opening.progress = m_restoreProgress;
    opening.reading = m_reading.get();
    opening.notes = m_notes;
    opening.dialogParent = this;
    opening.runners = this;
    m_opener = new LessonOpener(m_settings, PreferenceChanger(), opening, this);
    WordLookupParts lookup;
    lookup.currentPane = m_currentPane;
    lookup.wholePane = m_wholePane;
    lookup.dialogParent = this;
    lookup.dictionaryFile = options.dictionaryFile;
    lookup.wordBookFile = options.wordBookFile;
    m_lookup = new WordLookup(lookup, this);
    // BindCommands has to run after the reading, colour, opener, lookup and arranger objects
    // exist, because its lambdas call them; it also creates m_commands, which the speaking
    // practice takes just below.
    BindCommands();
    PracticeParts practice;
    practice.speedCaption = m_speedCaption;
    practice.speedList = m_speedList;
    practice.shadowButton = m_shadowButton;
    practice.messageParent = this;
    practice.meterHost = m_currentPane;
    practice.reading = m_reading.get();
    practice.player = m_player;
    practice.commands = m_commands;
    practice.recorder = options.recorder;
    // The colours are read from the colour table at each call, so a colour edited later shows in
    // the next picture.
    practice.pictureColours = [this] {
        const auto& colors = m_settings.colorTable;
        const auto colour = [](settings::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); };
        SpeechPictureColours picture;
        picture.text = colour(colors[settings::kCurrentText]);
        picture.background = colour(colors[settings::kCurrentBackground]);
        return picture;
    };
    m_practice = new SpeakingPractice(m_settings, PreferenceChanger(), practice, this);
    connect(m_titleBar, &TitleBar::helpRequested, this, &CParlivoDlg::ShowHelp);
    connect(m_titleBar, &TitleBar::systemMenuRequested, this, [this](QPoint globalPos) {
        QMenu* menu = m_commands->CreateSystemMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    });
    connect(m_wholePane, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowWholePaneMenu(m_wholePane->mapToGlobal(pos)); });
    connect(m_sentenceList, &CSpecialListBox::chosenChanged, this, &CParlivoDlg::UpdatePlaylist);
    connect(m_sentenceList, &CSpecialListBox::importLessonRequested, this, &CParlivoDlg::ImportLesson);
    connect(m_sentenceList, &QAbstractItemView::entered, this,
            [this](const QModelIndex& index) { m_reading->ShowItemText(index.row()); });
    connect(m_currentPane, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowLargePaneMenu(m_currentPane->mapToGlobal(pos)); });
    // Only widgets that exist at this point are tracked and filtered; a control created later is
    // not watched.
    WatchMouseOf(this);
    m_reading->RefreshStatusLine();

    // RestoreLastState runs once, about 10 ms after the event loop starts, so the window is up
    // before the last lesson is reopened; the slot stops the timer so it fires only once.
    m_startTimer = new QTimer(this);
    m_startTimer->setInterval(10);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        m_startTimer->stop();
        RestoreLastState();
    });
    m_startTimer->start();
    resize(1000, 680);
    // The panes are placed once for the starting size; later placement comes from the arranger.
    LayoutPanes();
}

// The reading controller is reset before anything else goes, so eventFilter, which checks it for
// null, passes every later event straight through.
CParlivoDlg::~CParlivoDlg()
{
    // A restore still searching stops here; its outcome must not reach a window being destroyed.
    delete m_opener;
    m_opener = nullptr;
    delete m_practice;
    m_practice = nullptr;
    m_reading.reset();
    // SaveProfile still finds the colour helper here, since the window's children are deleted only
    // after this body.
    if (!m_closePrepared) {
        // A window closed without its close path (tests, a failed start) still keeps its settings;
        // there is nobody left to tell of a failure.
        SaveProfile();
    }
    // The list listens to the session, which goes before the window's children do.
    delete m_sentenceList;
    m_sentenceList = nullptr;
}

// The change takes effect in memory only; nothing reaches the profile until SaveProfile.
void CParlivoDlg::ChangePreferences(const std::function<void(settings::Settings&)>& change)
{
    change(m_settings);
}

// The returned callable holds `this`, so it is only valid while the window lives; the helpers
// given it are children of the window.
ui::ChangePreferences CParlivoDlg::PreferenceChanger()
{
    return [this](const std::function<void(settings::Settings&)>& change) { ChangePreferences(change); };
}

// The list colours are copied into the settings first so that they are saved with the rest; the
// result reports only whether the profile could be flushed.
bool CParlivoDlg::SaveProfile()
{
    m_colours->StoreListColors();
    settings::SaveSettings(m_profile, m_settings);
    return m_profile.Flush();
}

// A linear search over the bottom-bar buttons; an id with no button gives nullptr.
QPushButton* CParlivoDlg::button(WindowCommandId id) const
{
    for (const auto& [buttonId, button] : m_buttons) {
        if (buttonId == id) {
            return button;
        }
    }
    return nullptr;
}

void CParlivoDlg::CreateControls()
{
    // The window draws its own title strip; everything else stands in the client area below it,
    // placed by LayoutPanes.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Window);
    m_titleBar = new TitleBar(this);
    m_client = new QWidget(this);
    m_client->setMouseTracking(true);
    // The window's layout takes its minimum from this and from the title strip's.
    m_client->setMinimumSize(MinimumClientSize());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_titleBar);
    root->addWidget(m_client, 1);
    // The resizer is made after the layout so it belongs to the finished window.
    m_resizer = new FramelessResizer(this);

    m_statusLine = new QLineEdit(m_client);
    m_statusLine->setReadOnly(true);
    m_statusLine->setFocusPolicy(Qt::NoFocus);
    m_statusLine->setContextMenuPolicy(Qt::NoContextMenu);
    m_statusLine->setFrame(false);
    m_statusLine->setTextMargins(0, 0, 0, 0);
    // The one small 11-pixel font is shared by the status line, the captions and the drop-down
    // lists.
    QFont small = m_statusLine->font();
    small.setPixelSize(11);
    m_statusLine->setFont(small);

    // The list takes the window and the session, which it listens to (see the destructor).
    m_sentenceList = new CSpecialListBox(*this, m_session, m_client);

    // Both sentence panes size their type to fill them; a scroll bar would only appear where the
    // fitted type's line spacing runs a few dots past a short sentence's pane, and steal its width.
    m_wholePane = new QTextEdit(m_client);
    m_wholePane->setReadOnly(true);
    m_wholePane->setFont(PaneFont(90));
    m_wholePane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wholePane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_wholePane->setContextMenuPolicy(Qt::CustomContextMenu);

    m_currentPane = new QTextEdit(m_client);
    m_currentPane->setReadOnly(true);
    m_currentPane->setFont(PaneFont(90));
    m_currentPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_currentPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_currentPane->setContextMenuPolicy(Qt::CustomContextMenu);

    // Unlike the sentence panes, the grammar pane is left editable.
    m_grammarPane = new QPlainTextEdit(m_client);
    m_grammarPane->setFont(PaneFont(20));

    m_repeatCaption = new QLabel(QStringLiteral("重复次数"), m_client);
    m_intervalCaption = new QLabel(QStringLiteral("朗读间隔"), m_client);
    m_speedCaption = new QLabel(QStringLiteral("语速"), m_client);
    for (QLabel* caption : {m_repeatCaption, m_intervalCaption, m_speedCaption}) {
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(small);
    }
    // The interval caption can take the focus because it is the control the reading controller
    // focuses after showing text.
    m_intervalCaption->setFocusPolicy(Qt::StrongFocus);
    m_repeatList = new QComboBox(m_client);
    m_intervalList = new QComboBox(m_client);
    m_repeatList->setMaxVisibleItems(20);
    m_intervalList->setMaxVisibleItems(22);
    m_speedList = new QComboBox(m_client);
    for (QComboBox* list : {m_repeatList, m_intervalList, m_speedList}) {
        list->setFont(small);
    }
    m_shadowButton = new IconButton(QStringLiteral("shadow"), m_client);
    m_shadowButton->setIconSize(QSize(24, 24));
    // Tab focus only: clicking a button does not take the focus away from other controls.
    m_shadowButton->setFocusPolicy(Qt::TabFocus);

    for (const CommandRow& row : CommandTable()) {
        // Only rows placed in the bottom bar become buttons, and m_buttons keeps the table's
        // order.
        if (!row.IsIn(CommandPlace::BottomBar)) {
            continue;
        }
        auto* button = new IconButton(QString::fromLatin1(row.icon), m_client);
        button->setToolTip(QString::fromUtf8(row.tip));
        // The two mode buttons get 36-pixel icons; all others get 24 pixels.
        const bool modeButton = row.id == kOpenTextCommand || row.id == kOpenTopicCommand;
        button->setIconSize(modeButton ? QSize(36, 36) : QSize(24, 24));
        button->setFocusPolicy(Qt::TabFocus);
        m_buttons.emplace_back(row.id, button);
    }

    m_restoreProgress = new CProgressCtrlStart(m_client);
    m_band = new HalftoneBand(m_client);
    // A real volume only when the window owns its player; an injected player gets the in-memory
    // volume.
    if (m_ownPlayer) {
        m_volume = std::make_unique<PlayerVolume>(*m_ownPlayer);
    } else {
        m_volume = std::make_unique<MemoryVolume>();
    }
}

void CParlivoDlg::FillDropDownLists()
{
    // Item i holds the number i+1, so a repeat count of 3 is shown by index 2.
    for (int repeat = 1; repeat <= settings::kMaxRepeat; ++repeat) {
        m_repeatList->addItem(QString::number(repeat));
    }
    // Items 0 to kFitInterval−1 hold that many seconds and "Fit" follows at index kFitInterval, so
    // an item's index is exactly the value stored in nDuration.
    for (int seconds = 0; seconds < settings::kFitInterval; ++seconds) {
        m_intervalList->addItem(QString::number(seconds));
    }
    m_intervalList->addItem(QStringLiteral("Fit"));
    // The current items are set before the signals are connected, so the start-up selection does
    // not write back into the settings.
    m_repeatList->setCurrentIndex(m_settings.nRepeatPlayNum - 1);
    m_intervalList->setCurrentIndex(m_settings.nDuration);
    connect(m_repeatList, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index −1 (an empty list) changes nothing; the repeat count is read from the item's text
        // rather than worked out from the index.
        if (index >= 0) {
            ChangePreferences([repeat = m_repeatList->itemText(index).toInt()](settings::Settings& preferences) {
                preferences.nRepeatPlayNum = repeat;
            });
        }
    });
    connect(m_intervalList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            ChangePreferences([index](settings::Settings& preferences) { preferences.nDuration = index; });
        }
    });
}

void CParlivoDlg::BindCommands()
{
    m_commands = new WindowCommands(this);
    WindowCommands& commands = *m_commands;
    commands.Bind(kStartReadingCommand, [this] { m_reading->loop().StartReading(); });
    commands.Bind(kPauseReadingCommand, [this] { m_reading->loop().PauseReading(); });
    commands.Bind(kStopReadingCommand, [this] { m_reading->loop().StopReading(); });
    commands.Bind(kPreviousSentenceCommand, [this] { m_reading->loop().PreviousSentence(); });
    commands.Bind(kNextSentenceCommand, [this] { m_reading->loop().NextSentence(); });
    commands.Bind(kExitCommand, [this] { close(); });
    commands.Bind(kOpenTextCommand, [this] { OpenText(); });
    commands.Bind(kOpenTopicCommand, [this] { OpenTopic(); });
    commands.Bind(kCancelClientColorCommand, [this] { m_colours->CancelClientColors(); });
    commands.Bind(kSetClientColorCommand, [this] { m_colours->SetClientColors(); });
    commands.Bind(kSetGrammarColorCommand,
                  [this] { m_colours->EditPair(settings::kGrammarText, settings::kGrammarBackground); });
    // The pane toggles go through TogglePane with their function keys, so a menu entry and its key
    // take the same path.
    commands.Bind(kToggleListCommand, [this] { TogglePane(Qt::Key_F5); });
    commands.Bind(kToggleGrammarCommand, [this] { TogglePane(Qt::Key_F6); });
    commands.Bind(kToggleWholeCommand, [this] { TogglePane(Qt::Key_F7); });
    commands.Bind(kFullScreenCommand, [this] { TogglePane(Qt::Key_F8); });
    commands.Bind(kCancelTitleColorCommand, [this] { m_colours->CancelTitleColors(); });
    commands.Bind(kSetTitleColorCommand, [this] { m_colours->SetTitleColors(); });
    commands.Bind(kHelpCommand, [this] { ShowHelp(); });
    commands.Bind(kGrammarAnalysisCommand, [this] { AnalyseCurrentSentence(); });
    commands.Bind(kWordBookCommand, [this] { m_lookup->ShowWordBook(); });
    commands.Bind(kCloseCommand, [this] { close(); });
    commands.Bind(kRestoreCommand, [this] { showNormal(); });
    commands.Bind(kMinimizeCommand, [this] { showMinimized(); });
    commands.Bind(kMaximizeCommand, [this] { showMaximized(); });
    // The menu is still closing when its command runs; the move or size starts once it is gone.
    commands.Bind(kMoveCommand, [this] { QTimer::singleShot(0, m_titleBar, &TitleBar::MoveFromMenu); });
    commands.Bind(kSizeCommand, [this] { QTimer::singleShot(0, m_titleBar, &TitleBar::SizeFromMenu); });
    commands.Bind(kSwallowEscapeCommand, [] {});
    // The popup also shows when the pointer rests on the button; a click or the space bar on the
    // focused button brings it up as well.
    commands.Bind(kVolumeCommand, [this] { m_arranger->ShowVolumePopup(); });
    commands.Bind(kCurrentPaneColorCommand, [this] {
        // EditPair returns true only when the pair changed; only then is the sentence redrawn in
        // its new colours.
        if (m_colours->EditPair(settings::kCurrentText, settings::kCurrentBackground)) {
            m_reading->RefreshSentence();
        }
    });
    commands.Bind(kWholePaneColorCommand, [this] {
        if (m_colours->EditPair(settings::kWholeText, settings::kWholeBackground)) {
            m_reading->RefreshSentence();
        }
    });
    commands.Bind(kTopicOfSelectionCommand,
                  [this] { m_opener->OpenTopicWithWord(m_currentPane->textCursor().selectedText().trimmed()); });
    // A button whose id has no action stays unconnected and does nothing when clicked.
    for (const auto& [id, pushButton] : m_buttons) {
        if (QAction* command = commands.action(id)) {
            connect(pushButton, &QPushButton::clicked, command, &QAction::trigger);
        }
    }
}

void CParlivoDlg::WatchMouseOf(QWidget* widget)
{
    // Qt hands a pointer move with no button held only to widgets that track the mouse; the
    // window follows the pointer over every control (edge strips, the volume popup, the status
    // line's item text).
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    // The widget itself is watched as well as its descendants.
    widgets.prepend(widget);
    for (QWidget* watched : widgets) {
        watched->setMouseTracking(true);
        watched->installEventFilter(this);
    }
}

bool CParlivoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_reading == nullptr) {
        return QWidget::eventFilter(watched, event); // the window is being taken down
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only this window or its descendants count as ours; objects outside it are passed on after
    // the checks below.
    const bool ours = widget != nullptr && (widget == this || isAncestorOf(widget));
    // The client area's own mouse handling comes first and may consume the event, which then goes
    // no further.
    if (widget == m_client && m_arranger->HandleClientMouse(event)) {
        return true;
    }
    if (ours && event->type() == QEvent::MouseMove) {
        // A move anywhere but over the list's viewport ends the list's item text in the status
        // line.
        if (widget != m_sentenceList->viewport()) {
            m_reading->PointerLeftList();
        }
        m_arranger->TrackPointer(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    // Merely entering the volume button shows the popup; the event still goes on to the button.
    if (watched == button(kVolumeCommand) && event->type() == QEvent::Enter) {
        m_arranger->ShowVolumePopup();
    }
    // Mouse events on either sentence pane's viewport go to the word lookup, which does not stop
    // them.
    if (widget == m_currentPane->viewport() || widget == m_wholePane->viewport()) {
        m_lookup->WatchPaneMouse(widget, event);
    }
    if (ours && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A double-click on a pane hides it; on the current sentence it switches the full view.
        if (m_arranger->ToggleByDoubleClick(widget)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CParlivoDlg::PrepareToClose()
{
    // A second call does nothing more, so a close after EndOnSignal is accepted at once.
    if (m_closePrepared) {
        return true;
    }
    // When the notes cannot be saved or the user keeps the window, the close is refused and the
    // flag stays false, so the next attempt asks again.
    if (!m_notes->SaveBeforeClose()) {
        return false;
    }
    m_closePrepared = true;
    m_reading->Shutdown();
    // A settings file that cannot be written is only reported; the window still closes.
    if (!SaveProfile()) {
        QMessageBox::warning(this, QStringLiteral("Lectoria"),
                             QStringLiteral("无法保存程序设置到“%1”。\n下次启动时将沿用上次保存的设置。")
                                 .arg(QString::fromStdString(m_profile.Location())));
    }
    return true;
}

// No question is asked: the notes are saved for exit, and a failed profile write is reported on
// the standard error since no dialog may be answered.
void CParlivoDlg::EndOnSignal(int signalNumber)
{
    if (!m_closePrepared) {
        m_notes->SaveForExit();
        m_closePrepared = true;
        m_reading->Shutdown();
        if (!SaveProfile()) {
            std::fprintf(stderr, "lectoria: signal %d: the settings could not be written to %s\n", signalNumber,
                         m_profile.Location().c_str());
        }
    }
    // This close reaches closeEvent, where PrepareToClose now returns true at once because the
    // flag is set.
    close();
}

// Every close, from the title strip, a command or a signal, passes through PrepareToClose here.
void CParlivoDlg::closeEvent(QCloseEvent* event)
{
    if (PrepareToClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace lectoria::ui
