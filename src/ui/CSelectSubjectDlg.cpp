// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSelectSubjectDlg.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QStringListModel>
#include <QVBoxLayout>

#include "MediaModule.h"
#include "analysis/Analysis.h"
#include "analysis/ParserSearch.h"
#include "grammar/TextRules.h"
#include "grammar/TopicTableMatcher.h"
#include "library/Library.h"

namespace lectoria::ui {

namespace {

// Draws a topic's sentence count at the right edge of its row in the drop-down list, so that the
// item's text stays the topic's name: selections, typed grandchildren and stored choices use it.
class TopicCountDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the item as usual and then writes the topic's count over the right edge of the row.
    // Only rows that SetCount gave a kCountRole value get a number. A count of zero is still
    // drawn, at 45 % opacity, so an empty topic stays visible and selectable.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant count = index.data(CSelectSubjectDlg::kCountRole);
        // A row whose count SetCount cleared, or never set, draws no number at all.
        if (!count.isValid()) {
            return;
        }
        // Saving and restoring the painter keeps the pen chosen here from reaching the next rows
        // painted with the same painter.
        painter->save();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (count.toULongLong() == 0) {
            colour.setAlphaF(0.45F);
        }
        painter->setPen(colour);
        // The number sits 6 pixels in from the right edge, in the colour the row's text uses, so
        // it stays readable on a selected row.
        painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(count.toULongLong()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Each row is widened by the width of seven zeros plus 12 pixels, so a count of up to
        // seven digits fits beside the name: 6 pixels for the inset and 6 for a gap.
        size.rwidth() += option.fontMetrics.horizontalAdvance(QStringLiteral("0000000")) + 12;
        return size;
    }
};

/// Shows the first known count of `selections` beside row `row` of a topic box, or none.
void SetCount(QComboBox* box, int row,
              const std::function<std::optional<std::uint64_t>(const std::string&)>& countOf,
              std::initializer_list<std::string> selections)
{
    // The selections are tried in order, and the first one with a known count wins; for a child
    // given {"P+C", "P+C+所有"} whose plain key has no count, the count of "P+C+所有" is shown.
    for (const std::string& selection : selections) {
        if (const std::optional<std::uint64_t> count = countOf(selection)) {
            box->setItemData(row, QVariant::fromValue<qulonglong>(*count), CSelectSubjectDlg::kCountRole);
            box->setItemData(row, QStringLiteral("所选课本中有 %1 句").arg(*count), Qt::ToolTipRole);
            return;
        }
    }
    // With no known count, both the number and the tooltip are cleared, so a count from earlier
    // books or an earlier run does not linger on the row.
    box->setItemData(row, QVariant(), CSelectSubjectDlg::kCountRole);
    box->setItemData(row, QVariant(), Qt::ToolTipRole);
}

/// Keeps a line's room in the layout whether it shows or not, `lines` lines high: the controls
/// below it must not move under the pointer when it comes and goes or its text grows.
void ReserveLines(QLabel* label, int lines)
{
    label->setWordWrap(true);
    // The fixed height is the line spacing times `lines` plus 2; with a spacing of 17 pixels and 2
    // lines it is 36 pixels.
    label->setFixedHeight(label->fontMetrics().lineSpacing() * lines + 2);
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
}

} // namespace

// Builds and lays out the controls, fills the book list and the three topic boxes from the last
// choice, and only then connects the handlers, so that filling the boxes does not run them. It
// ends by starting the topic count and, when the parser is chosen, the parsing for the preselected
// books. The three strSubject* members start as the input's values, and CollectSelection replaces
// them.
CSelectSubjectDlg::CSelectSubjectDlg(TopicSearchInput input, QWidget* parent)
    : QDialog(parent), m_input(std::move(input)), m_strSubjectBook(m_input.strSubjectBook),
      m_strSubjectWord(m_input.strSubjectWord), m_strSubjectGrammar(m_input.strSubjectGrammar)
{
    setWindowTitle(QStringLiteral("Lectoria主题选择"));

    m_books = new QListWidget(this);
    // With MultiSelection, each click toggles one book without Ctrl being held.
    m_books->setSelectionMode(QAbstractItemView::MultiSelection);
    m_books->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_allWords = new QLineEdit(this);
    m_anyWords = new QLineEdit(this);
    m_parent = new QComboBox(this);
    m_parent->setMaxVisibleItems(20);
    m_child = new QComboBox(this);
    m_child->setMaxVisibleItems(20);
    m_grandchild = new QComboBox(this);
    // The grandchild box takes typed text, while NoInsert keeps that text out of its items; a
    // typed name not in the table has no count, and ShowCountLine says so.
    m_grandchild->setEditable(true);
    m_grandchild->setInsertPolicy(QComboBox::NoInsert);
    m_grandchild->setMaxVisibleItems(20);
    m_child->setItemDelegate(new TopicCountDelegate(m_child));
    m_grandchild->setItemDelegate(new TopicCountDelegate(m_grandchild));
    m_countLine = new QLabel(this);
    m_countLine->setWordWrap(true);
    m_byRules = new QRadioButton(QStringLiteral("按词表规则"), this);
    m_byParser = new QRadioButton(QStringLiteral("按句法分析"), this);
    m_byRules->setToolTip(QStringLiteral("按内置词表的规则判断句子是否属于所选主题"));
    m_byParser->setToolTip(
        QStringLiteral("时态、语态、从句、情态动词、非谓动词和部分句型按句法分析判断,其余主题仍按词表规则"));
    (m_input.isSearchByParser ? m_byParser : m_byRules)->setChecked(true);
    m_parseLine = new QLabel(this);
    m_parseLine->setWordWrap(true);
    m_parseLine->hide();
    m_mark = new QCheckBox(QStringLiteral("标志"), this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    // %v and %m show the search's value and maximum, which the search's progress sets as lessons
    // done and lessons in all.
    m_progress->setFormat(QStringLiteral("正在查找 %v/%m 课"));
    // Keeping the bar's room while hidden stops the buttons below it from moving when a search
    // starts or ends.
    QSizePolicy barPolicy = m_progress->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(barPolicy);
    m_progress->hide();
    m_problemLine = new QLabel(this);
    m_problemLine->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problemLine->hide();
    m_foundLine = new QLabel(this);
    ReserveLines(m_countLine, 2);
    ReserveLines(m_parseLine, 2);
    ReserveLines(m_problemLine, 2);
    ReserveLines(m_foundLine, 1);
    m_resultModel = new QStringListModel(this);
    m_results = new QListView(this);
    m_results->setModel(m_resultModel);
    m_results->setUniformItemSizes(true);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const std::pair<Button, const char*> buttons[] = {{kSearchButton, "查找"},
                                                      {kConfirmButton, "确定但不选"},
                                                      {kExitButton, "退出"},
                                                      {kConfirmAndReadAllButton, "确定并全选朗读"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        // No button is an auto-default, so Return never presses one; keyPressEvent also swallows
        // Return and Enter.
        button->setAutoDefault(false);
        m_buttons.emplace_back(id, button);
    }

    auto* booksGroup = new QGroupBox(QStringLiteral("选择课本,可多选"), this);
    (new QVBoxLayout(booksGroup))->addWidget(m_books);
    auto* wordsGroup = new QGroupBox(QStringLiteral("输入主题词,大小写不限"), this);
    auto* words = new QVBoxLayout(wordsGroup);
    words->addWidget(new QLabel(QStringLiteral("多个词全部出现用/间隔"), this));
    words->addWidget(m_allWords);
    words->addWidget(new QLabel(QStringLiteral("多个词只要有一个出现用/间隔"), this));
    words->addWidget(m_anyWords);
    auto* topicGroup = new QGroupBox(QStringLiteral("选择语法父主题"), this);
    auto* topics = new QVBoxLayout(topicGroup);
    auto* judge = new QHBoxLayout;
    judge->addWidget(m_byRules);
    judge->addWidget(m_byParser);
    judge->addStretch(1);
    topics->addLayout(judge);
    topics->addWidget(m_parseLine);
    topics->addWidget(m_parent);
    auto* childCaption = new QHBoxLayout;
    childCaption->addWidget(new QLabel(QStringLiteral("选择语法子主题"), this));
    childCaption->addStretch(1);
    childCaption->addWidget(m_mark);
    topics->addLayout(childCaption);
    topics->addWidget(m_child);
    topics->addWidget(new QLabel(QStringLiteral("选择语法孙主题"), this));
    topics->addWidget(m_grandchild);
    topics->addWidget(m_countLine);
    auto* actionGroup = new QGroupBox(this);
    auto* actions = new QGridLayout(actionGroup);
    actions->addWidget(m_progress, 0, 0, 1, 2);
    actions->addWidget(m_problemLine, 1, 0, 1, 2);
    actions->addWidget(button(kSearchButton), 2, 0);
    actions->addWidget(button(kConfirmButton), 2, 1);
    actions->addWidget(button(kExitButton), 3, 0);
    actions->addWidget(button(kConfirmAndReadAllButton), 3, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(booksGroup, 1);
    left->addWidget(wordsGroup);
    left->addWidget(topicGroup);
    left->addWidget(actionGroup);
    auto* resultsGroup = new QGroupBox(QStringLiteral("显示符合选项的文本"), this);
    auto* resultsColumn = new QVBoxLayout(resultsGroup);
    resultsColumn->addWidget(m_results, 1);
    resultsColumn->addWidget(m_foundLine);
    auto* leftColumn = new QWidget(this);
    left->setContentsMargins(0, 0, 0, 0);
    leftColumn->setLayout(left);
    auto* root = new QHBoxLayout(this);
    root->addWidget(leftColumn, 0);
    root->addWidget(resultsGroup, 1);
    resize(1000, 720);

    // Books, preselected as last time.
    const std::vector<std::string> chosen = grammar::SplitList(m_input.strSubjectBook, '/');
    // Every book of bookList is listed, and it starts selected when its name is among the
    // '/'-separated names of the last choice.
    for (const std::string& book : grammar::SplitList(m_input.bookList, '/')) {
        auto* item = new QListWidgetItem(QString::fromStdString(book), m_books);
        item->setSelected(std::find(chosen.begin(), chosen.end(), book) != chosen.end());
    }
    // The stored words are one string, and AllOfText and AnyOfText split it into its "all of" and
    // "any of" halves.
    m_allWords->setText(QString::fromStdString(search::AllOfText(m_input.strSubjectWord)));
    m_anyWords->setText(QString::fromStdString(search::AnyOfText(m_input.strSubjectWord)));

    // The topic boxes, from the dialog's own rule table and the last selection.
    grammar::BuildRuleTable(m_table);
    // While m_filling is set, FillGrandchildren skips ShowCounts, since no counts exist yet, and
    // the change handlers return at once.
    m_filling = true;
    for (const std::string& name : grammar::SplitList(m_table.ParentTopicList, '/')) {
        m_parent->addItem(QString::fromStdString(name));
    }
    // The last grammar choice has the form parent+child[+grandchild]; "A+B+C" gives three parts
    // and fills the grandchildren wanting C, while "A+B" leaves the grandchild box empty. A part
    // that is missing reads as an empty string.
    const std::vector<std::string> parts = grammar::SplitList(m_input.strSubjectGrammar, '+');
    auto part = [&parts](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    const int p = grammar::FindParentIndex(m_table, part(0));
    m_parent->setCurrentIndex(p);
    for (const std::string& name : grammar::SplitList(m_table.ChildTopicLists[static_cast<std::size_t>(p)], '/')) {
        m_child->addItem(QString::fromStdString(name));
    }
    const int c = grammar::FindChildIndex(m_table, p, part(1));
    m_child->setCurrentIndex(c);
    if (parts.size() == 3) {
        FillGrandchildren(p, c, parts[2]);
    }
    m_filling = false;
    m_mark->hide();
    // The left column keeps the width it opens with: longer texts below wrap in their reserved
    // lines instead of widening it, and the topic boxes stay where the pointer left them.
    leftColumn->setFixedWidth(std::max(leftColumn->sizeHint().width(), 320));

    connect(m_parent, &QComboBox::currentIndexChanged, this, &CSelectSubjectDlg::OnParentChanged);
    connect(m_child, &QComboBox::currentIndexChanged, this, &CSelectSubjectDlg::OnChildChanged);
    connect(button(kSearchButton), &QPushButton::clicked, this, &CSelectSubjectDlg::RunSearch);
    connect(button(kConfirmButton), &QPushButton::clicked, this, [this] { CollectResults(false); });
    connect(button(kConfirmAndReadAllButton), &QPushButton::clicked, this, [this] { CollectResults(true); });
    connect(button(kExitButton), &QPushButton::clicked, this, &CSelectSubjectDlg::Exit);
    connect(m_grandchild, &QComboBox::currentTextChanged, this, &CSelectSubjectDlg::ShowCountLine);

    // Counting starts a moment after the books change, so that choosing several books in a row
    // starts one count rather than one per click.
    m_counter = new TopicCountsWorker(this);
    m_countDelay = new QTimer(this);
    m_countDelay->setSingleShot(true);
    // Every selection change restarts the 250 ms single-shot timer, so three clicks 100 ms apart
    // give one timeout. That timeout starts both the count and the parsing.
    m_countDelay->setInterval(250);
    connect(m_countDelay, &QTimer::timeout, this, &CSelectSubjectDlg::StartCounting);
    connect(m_countDelay, &QTimer::timeout, this, &CSelectSubjectDlg::StartParsing);
    connect(m_books, &QListWidget::itemSelectionChanged, m_countDelay, qOverload<>(&QTimer::start));
    // While a topic counted by the parser has its counts, the rules' count progress does not
    // overwrite the line.
    connect(m_counter, &TopicCountsWorker::progress, this, [this](int done, int total) {
        // A topic counted by the parser does not wait for the word-list count: its line stays.
        if (!UsesParserCounts(ChosenSelection()) || !m_parserCounts) {
            m_countLine->setText(QStringLiteral("正在统计各主题的句数… %1/%2 课").arg(done).arg(total));
        }
    });
    connect(m_counter, &TopicCountsWorker::finished, this, [this] {
        // The counts are read from the worker only once it finishes, and ShowCounts then redraws
        // every row and the count line.
        m_counts = m_counter->counts();
        ShowCounts();
    });
    // This first count runs before m_parsing exists, which is why ShowCountLine checks m_parsing
    // for null.
    StartCounting();

    // Searching by the parser is as quick as by the rules once every sentence has been parsed, so
    // the parsing starts as soon as the parser is chosen, and goes on while the learner chooses.
    m_parsing = new BackgroundTask(this);
    connect(m_parsing, &BackgroundTask::progress, this, [this](int done, int total) {
        m_parseLine->setText(QStringLiteral("正在进行句法分析… %1/%2 课").arg(done).arg(total));
    });
    // The run's finished handler takes the counts from the slot that run filled; the slot stays
    // empty when the run made none. parsesReady is emitted only when the run recorded no problem.
    connect(m_parsing, &BackgroundTask::finished, this, [this] {
        m_parserCounts = *m_parserCountsSlot;
        ShowParseLine();
        ShowCounts();
        if (m_parseProblem->empty()) {
            emit parsesReady();
        }
    });
    // toggled fires both when the parser is chosen and when it is left, so StartParsing either
    // starts a run or hides the parse line and redraws the counts.
    connect(m_byParser, &QRadioButton::toggled, this, &CSelectSubjectDlg::StartParsing);

    StartParsing();

    m_search = new SearchWorker(this);
    connect(m_search, &SearchWorker::progress, this, [this](int done, int total) {
        // A total of zero is raised to a maximum of 1, because a 0..0 range would turn the bar
        // back into a busy indicator.
        m_progress->setRange(0, std::max(total, 1));
        m_progress->setValue(done);
    });
    connect(m_search, &SearchWorker::finished, this, &CSelectSubjectDlg::OnSearchDone);
}

CSelectSubjectDlg::~CSelectSubjectDlg()
{
    // A running search is cancelled before the dialog's controls and rule table go.
    StopSearch();
}

// A linear lookup over the four buttons the constructor made; an id not among them gives null.
QPushButton* CSelectSubjectDlg::button(Button id) const
{
    for (const auto& [buttonId, button] : m_buttons) {
        if (buttonId == id) {
            return button;
        }
    }
    return nullptr;
}

// The table decides the names and which one is chosen for the wanted name; an empty list leaves
// the box with no current item (-1). The rows' counts are redrawn unless the boxes are still being
// filled.
void CSelectSubjectDlg::FillGrandchildren(int p, int c, const std::string& wanted)
{
    const grammar::GrandchildCombo combo = grammar::FillGrandchildCombo(m_table, p, c, wanted);
    m_grandchild->clear();
    for (const std::string& name : combo.names) {
        m_grandchild->addItem(QString::fromStdString(name));
    }
    m_grandchild->setCurrentIndex(combo.names.empty() ? -1 : combo.selected);
    if (!m_filling) {
        ShowCounts();
    }
}

void CSelectSubjectDlg::OnParentChanged(int index)
{
    // Clearing the box emits an index of -1, and the refills below emit changes of their own; both
    // are ignored here.
    if (m_filling || index < 0) {
        return;
    }
    m_filling = true;
    m_child->clear();
    for (const std::string& name : grammar::SplitList(m_table.ChildTopicLists[static_cast<std::size_t>(index)], '/')) {
        m_child->addItem(QString::fromStdString(name));
    }
    // The second child is chosen unless the parent is the first one or has fewer than two
    // children; a parent whose children are "X/Y/Z" opens on Y.
    const int child = index == 0 || m_child->count() < 2 ? 0 : 1;
    m_child->setCurrentIndex(child);
    m_filling = false;
    // m_filling is cleared first, so that FillGrandchildren redraws the counts for the new parent
    // and child.
    FillGrandchildren(index, child, std::string());
}

void CSelectSubjectDlg::OnChildChanged(int index)
{
    if (m_filling || index < 0) {
        return;
    }
    // A new child gets its grandchildren afresh, with no wanted name, so the table's default is
    // chosen.
    FillGrandchildren(m_parent->currentIndex(), index, std::string());
}

std::vector<std::string> CSelectSubjectDlg::ChosenBooks() const
{
    // The books come back in list order, not in the order they were clicked.
    std::vector<std::string> books;
    for (int row = 0; row < m_books->count(); ++row) {
        if (m_books->item(row)->isSelected()) {
            books.push_back(m_books->item(row)->text().toStdString());
        }
    }
    return books;
}

void CSelectSubjectDlg::StartCounting()
{
    // The old counts are dropped and the rows redrawn first, so no number from the previous books
    // stays on screen while the new count runs.
    m_counts.reset();
    ShowCounts();
    const std::vector<std::string> books = ChosenBooks();
    // With no book chosen, a running count is cancelled and the count line is left as ShowCounts
    // set it.
    if (books.empty()) {
        m_counter->Cancel();
        return;
    }
    m_countLine->setText(QStringLiteral("正在统计各主题的句数…"));
    // The books are counted in the library that holds the lesson open now, and are passed as one
    // '/'-separated list.
    m_counter->Start(library::LibraryRootOf(m_input.strFullPath), grammar::JoinList(books, '/'));
    m_countLine->setVisible(true);
}

std::optional<std::uint64_t> CSelectSubjectDlg::CountOf(const std::string& selection) const
{
    // A search by the parser decides the topics it covers by its findings, so their counts must be
    // its own; while they are being made, none is shown rather than the rules' different number.
    // When the parser cannot be had, the search falls back to the rules, and so do the counts.
    const TopicCounts* counts = m_counts.get();
    if (UsesParserCounts(selection)) {
        counts = m_parserCounts.get();
    }
    if (counts == nullptr) {
        return std::nullopt;
    }
    // The key is the full "parent+child[+grandchild]" text; a key the counts do not hold gives no
    // count.
    const auto found = counts->find(selection);
    return found == counts->end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
}

bool CSelectSubjectDlg::UsesParserCounts(const std::string& selection) const
{
    // Parser counts apply only when the parser is chosen, the latest parse run recorded no
    // problem, and the parser covers this topic.
    return m_byParser->isChecked() && m_parseProblem->empty() && analysis::ParserCovers(selection);
}

// Redraws the counts of every child and grandchild row and the count line. Child rows are looked
// up as "P+C" and then as "P+C+所有". Grandchild rows are looked up as "P+C+G", and when G is the
// only grandchild, as "P+C" after that. countsShown is emitted only once the rules' counts exist.
void CSelectSubjectDlg::ShowCounts()
{
    const auto countOf = [this](const std::string& selection) { return CountOf(selection); };
    const std::string parent = m_parent->currentText().toStdString();
    for (int row = 0; row < m_child->count(); ++row) {
        const std::string child = parent + "+" + m_child->itemText(row).toStdString();
        // A child with grandchildren is counted as its "所有" grandchild: any of them.
        SetCount(m_child, row, countOf, {child, child + "+" + std::string(grammar::kAllTopics)});
    }
    const std::string child = parent + "+" + m_child->currentText().toStdString();
    for (int row = 0; row < m_grandchild->count(); ++row) {
        const std::string grandchild = child + "+" + m_grandchild->itemText(row).toStdString();
        SetCount(m_grandchild, row, countOf, {grandchild, row == 0 && m_grandchild->count() == 1 ? child : grandchild});
    }
    ShowCountLine();
    if (m_counts) {
        emit countsShown();
    }
}

std::string CSelectSubjectDlg::ChosenSelection() const
{
    // The selection is "parent+child", plus "+grandchild" whenever the grandchild box has items; a
    // typed grandchild name takes part too.
    std::string selection = m_parent->currentText().toStdString() + "+" + m_child->currentText().toStdString();
    if (m_grandchild->count() > 0) {
        selection += '+';
        selection += m_grandchild->currentText().toStdString();
    }
    return selection;
}

void CSelectSubjectDlg::ShowCountLine()
{
    const std::string selection = ChosenSelection();
    const bool byParser = UsesParserCounts(selection);
    // When the counts for the way in use are not ready yet, the line waits: it shows the parser
    // notice while parsing runs, and stays visible only while parsing or counting is still going.
    if (!(byParser ? m_parserCounts : m_counts)) {
        const bool parsing = byParser && m_parsing != nullptr && m_parsing->running();
        if (parsing) {
            m_countLine->setText(QStringLiteral("句法分析完成后显示按句法分析的句数…"));
        }
        m_countLine->setVisible(parsing || m_counter->running());
        return;
    }
    m_countLine->setVisible(true);
    std::optional<std::uint64_t> count = CountOf(selection);
    // "所有" as the only grandchild stands for no grandchild at all.
    if (!count && m_grandchild->currentText().toStdString() == grammar::kAllTopics) {
        // Dropping the last part turns "P+C+所有" into "P+C", whose count stands for every
        // grandchild.
        count = CountOf(selection.substr(0, selection.rfind('+')));
    }
    if (!count) {
        m_countLine->setText(QStringLiteral("此孙主题不在列表中,无法预先统计句数"));
    } else if (byParser) {
        m_countLine->setText(QStringLiteral("不计主题词,按句法分析所选课本中有 %1 句属于此主题").arg(*count));
    } else {
        m_countLine->setText(QStringLiteral("不计主题词,所选课本中有 %1 句属于此主题").arg(*count));
    }
}

void CSelectSubjectDlg::StartParsing()
{
    // A previous run is cancelled and its counts dropped before anything else, so its numbers are
    // never shown for the new books.
    m_parsing->Cancel();
    m_parserCounts.reset();
    const std::vector<std::string> books = ChosenBooks();
    // Choosing the rules, or no book at all, needs no parsing; the parse line is hidden and the
    // rows fall back to the rules' counts.
    if (!m_byParser->isChecked() || books.empty()) {
        m_parseLine->hide();
        ShowCounts();
        return;
    }
    m_parseLine->setText(QStringLiteral("正在准备句法分析…"));
    m_parseLine->show();
    // Each run reports into its own slots, so a cancelled one cannot speak for a later one.
    auto problem = std::make_shared<std::string>();
    // The new problem string and counts slot are installed before ShowCounts runs, so
    // UsesParserCounts reads this run's (still empty) problem.
    m_parseProblem = problem;
    auto counts = std::make_shared<std::shared_ptr<const TopicCounts>>();
    m_parserCountsSlot = counts;
    ShowCounts();
    m_parsing->Start([root = library::LibraryRootOf(m_input.strFullPath), books = grammar::JoinList(books, '/'),
                      problem, counts](const BackgroundTask::Progress& progress, const std::atomic<bool>& cancel) {
        // With no parser desk the run returns true without filling the counts slot, so the
        // finished handler finds no parser counts and ShowParseLine reports the problem text.
        const std::shared_ptr<analysis::ParserDesk> desk = platform::MediaParserDesk(*problem);
        if (desk == nullptr) {
            return true;
        }
        // When filling the parse cache or taking the census returns false, the run ends with the
        // counts slot left empty.
        if (!analysis::FillParseCache(*desk, root, books, progress, &cancel)) {
            return false;
        }
        // Every sentence is kept now, so counting by the parser's findings is quick.
        std::optional<TopicCounts> counted =
            analysis::RunParserCensus(*desk, root, books, ProgramTopicMatcher().Topics(), &cancel);
        if (!counted) {
            return false;
        }
        *counts = std::make_shared<const TopicCounts>(std::move(*counted));
        return true;
    });
}

void CSelectSubjectDlg::ShowParseLine()
{
    // A recorded problem means the search falls back to the rules, and the line says why.
    if (!m_parseProblem->empty()) {
        m_parseLine->setText(
            QStringLiteral("无法使用句法分析(%1),将按词表规则查找").arg(QString::fromStdString(*m_parseProblem)));
        return;
    }
    m_parseLine->setText(QStringLiteral("所选课本的句子都已完成句法分析"));
}

bool CSelectSubjectDlg::isSearchByParser() const
{
    return m_byParser->isChecked();
}

void CSelectSubjectDlg::CollectSelection()
{
    // The current books, words and topic names are composed into the three stored strings that the
    // dialog keeps after it closes.
    search::TopicSelection selection =
        search::ComposeTopicSelection(ChosenBooks(), m_allWords->text().toStdString(), m_anyWords->text().toStdString(),
                                      m_parent->currentText().toStdString(), m_child->currentText().toStdString(),
                                      m_grandchild->currentText().toStdString());
    m_strSubjectBook = std::move(selection.strSubjectBook);
    m_strSubjectWord = std::move(selection.strSubjectWord);
    m_strSubjectGrammar = std::move(selection.strSubjectGrammar);
}

void CSelectSubjectDlg::RunSearch()
{
    // A second press while a search runs is ignored.
    if (m_search->running()) {
        return;
    }
    CollectSelection();
    if (m_strSubjectBook.empty()) {
        QMessageBox::information(this, QStringLiteral("Lectoria课本选择提醒"),
                                 QStringLiteral("请选择课本,可多选,方法是鼠标左键单击相应课本项目."));
        // searchFinished is emitted even when no search starts, so anything waiting for the end of
        // a search is not left waiting.
        emit searchFinished();
        return;
    }
    // The previous results, problems and highlights are cleared before the new search starts.
    m_resultModel->setStringList({});
    m_problemLine->hide();
    m_foundLine->setText(QStringLiteral("正在查找…"));
    m_found.clear();
    m_foundHighlights.clear();
    // Busy until the search knows how many lessons it walks.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progress->show();
    // Exit stays enabled so that a running search can still be stopped; the other three come back
    // in OnSearchDone or StopSearch.
    for (Button id : {kSearchButton, kConfirmButton, kConfirmAndReadAllButton}) {
        button(id)->setEnabled(false);
    }

    search::SearchRequest request;
    request.strFullPath = m_input.strFullPath;
    request.strSubjectBook = m_strSubjectBook;
    request.allText = m_allWords->text().toStdString();
    request.anyText = m_anyWords->text().toStdString();
    request.strSubjectGrammar = m_strSubjectGrammar;
    // The dialog's own rule table is passed by address; the destructor's StopSearch cancels a
    // search that is still running.
    m_search->Start(request, &m_table, m_byParser->isChecked());
}

bool CSelectSubjectDlg::searching() const
{
    return m_search->running();
}

void CSelectSubjectDlg::OnSearchDone(const SearchOutcome& outcome)
{
    // The results and their highlight lists are kept in the found members, which CollectResults
    // hands on when the dialog is confirmed.
    m_found = outcome.results.Items();
    m_foundHighlights = outcome.results.Highlights();
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(m_found.size()));
    for (const std::string& item : m_found) {
        shown.append(QString::fromStdString(item));
    }
    m_resultModel->setStringList(shown);
    // Results from the folders that could be read still count; the user learns which are missing.
    std::string problems = search::ProblemSummary(outcome.results.problems);
    if (!outcome.parserProblem.empty()) {
        // A parser problem comes first, joined to the folder problems by "; ".
        problems = problems.empty() ? outcome.parserProblem : outcome.parserProblem + "; " + problems;
    }
    m_problemLine->setText(QString::fromStdString(problems));
    // The line shows the summary, while its tooltip lists every problem on a line of its own.
    m_problemLine->setToolTip(QString::fromStdString(grammar::JoinList(outcome.results.problems, '\n')));
    m_problemLine->setVisible(!problems.empty());
    m_progress->hide();
    m_foundLine->setText(m_found.empty() ? QStringLiteral("没有找到符合选项的句子")
                                         : QStringLiteral("找到 %1 句").arg(m_found.size()));
    for (Button id : {kSearchButton, kConfirmButton, kConfirmAndReadAllButton}) {
        button(id)->setEnabled(true);
    }
    emit searchFinished();
}

void CSelectSubjectDlg::StopSearch()
{
    // StopSearch does nothing when no search runs, and it does not emit searchFinished.
    if (!m_search->running()) {
        return;
    }
    // The search stops between two lesson folders, so this wait is short.
    m_search->Cancel();
    m_progress->hide();
    m_foundLine->clear();
    for (Button id : {kSearchButton, kConfirmButton, kConfirmAndReadAllButton}) {
        button(id)->setEnabled(true);
    }
}

void CSelectSubjectDlg::CollectResults(bool selectAndRead)
{
    // Confirming while a search runs does nothing, so the results handed on are always those of a
    // finished search.
    if (m_search->running()) {
        return;
    }
    m_resultItems = m_found;
    m_highlightWords = m_foundHighlights;
    // Each result gets exactly one highlight list; with 5 results and 3 lists, two empty lists are
    // added.
    m_highlightWords.resize(m_resultItems.size());
    // The flag records which confirm button was pressed: true for "确定并全选朗读", false for "确定但不选".
    m_selectAndRead = selectAndRead;
    accept();
}

void CSelectSubjectDlg::Exit()
{
    // The search is stopped before reject, as the destructor and closeEvent also do.
    StopSearch();
    reject();
}

void CSelectSubjectDlg::keyPressEvent(QKeyEvent* event)
{
    // Neither key may close the dialog or start a search.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event keeps QDialog from handling it: otherwise Escape would reject the
        // dialog and Return would press a default button.
        event->accept();
        return;
    }
    // Every other key gets QDialog's own handling.
    QDialog::keyPressEvent(event);
}

void CSelectSubjectDlg::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar stops a running search first, in the same way as the Exit button.
    StopSearch();
    QDialog::closeEvent(event);
}

} // namespace lectoria::ui
