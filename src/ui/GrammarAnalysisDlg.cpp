// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrammarAnalysisDlg.h"

#include <vector>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BackgroundTask.h"
#include "MediaModule.h"
#include "TopicCountsWorker.h"
#include "analysis/Analysis.h"
#include "analysis/RuleTopics.h"
#include "analysis/WordSpans.h"

namespace lectoria::ui {

namespace {

// Group rows never get kTopicRole data. HighlightFinding and ChooseTopic use this to tell findings
// apart from group headers.
constexpr int kTopicRole = Qt::UserRole;
constexpr int kWordsRole = Qt::UserRole + 1;
constexpr int kFromRulesRole = Qt::UserRole + 2;

// A byte offset of a UTF-8 sentence as a position in its QString.
int Utf16Position(const std::string& text, std::size_t byte)
{
    // The first `byte` bytes are decoded and their UTF-16 units counted. For example, in "café x"
    // the byte offset 6 points at "x", and "café " decodes to 5 units because "é" takes two bytes
    // but one unit.
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(byte)).size());
}

} // namespace

// Filled by the background job and read on the GUI thread only after `finished`. It is held by a
// shared pointer, so it lives as long as the dialog or the job, whichever is longer.
struct GrammarAnalysisDlg::Outcome
{
    analysis::ParserAnalysis parser;
    std::string parserProblem; ///< the parser could not be had at all
    std::vector<analysis::RuleTopic> rules;
};

// The sentence is also kept in m_text, because HighlightFinding has to convert each span's byte
// offsets against this same text.
GrammarAnalysisDlg::GrammarAnalysisDlg(const QString& sentence, QWidget* parent) : QDialog(parent), m_text(sentence)
{
    setWindowTitle(QStringLiteral("Lectoria语法分析"));
    m_sentence = new QTextEdit(this);
    m_sentence->setReadOnly(true);
    m_sentence->setPlainText(sentence);
    QFont large = m_sentence->font();
    large.setPointSize(20);
    m_sentence->setFont(large);
    // This gives room for three lines of the enlarged font, plus 16 pixels for the frame and
    // margins.
    m_sentence->setFixedHeight(m_sentence->fontMetrics().height() * 3 + 16);
    m_parserLine = new QLabel(QStringLiteral("正在分析…"), this);
    m_parserLine->setWordWrap(true);
    m_findings = new QTreeWidget(this);
    m_findings->setColumnCount(2);
    m_findings->setHeaderLabels({QStringLiteral("语法主题"), QStringLiteral("体现的词")});
    m_findings->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_search = new QPushButton(QStringLiteral("按此主题查找"), this);
    // Stays disabled until HighlightFinding sees a finding row become current.
    m_search->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("选中一项,句中标出体现它的词;双击或按钮按此主题查找课文"), this), 1);
    buttons->addWidget(m_search);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sentence);
    layout->addWidget(m_parserLine);
    layout->addWidget(m_findings, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_findings, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { HighlightFinding(item); });
    // itemActivated covers both double-click and Enter. ChooseTopic ignores group rows.
    connect(m_findings, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ChooseTopic(item); });
    connect(m_search, &QPushButton::clicked, this, [this] { ChooseTopic(m_findings->currentItem()); });

    // The parser's dictionary and the rule matcher are made on first use, which takes a moment:
    // in the background, like the analysis itself.
    m_outcome = std::make_shared<Outcome>();
    m_work = new BackgroundTask(this);
    connect(m_work, &BackgroundTask::finished, this, [this] { ShowOutcome(*m_outcome); });
    // The job captures its own copy of the shared pointer and a std::string copy of the sentence,
    // so nothing it touches belongs to the dialog. Its progress and cancel arguments are unused:
    // once started, the analysis runs to the end.
    m_work->Start([outcome = m_outcome, text = sentence.toStdString()](const BackgroundTask::Progress&,
                                                                       const std::atomic<bool>&) {
        // If no desk comes back, `parser` keeps its default value. The rule topics below are
        // worked out either way.
        if (const std::shared_ptr<analysis::ParserDesk> desk = platform::MediaParserDesk(outcome->parserProblem)) {
            outcome->parser = desk->AnalyseSentence(text);
        }
        outcome->rules = analysis::RuleTopicsOf(ProgramTopicMatcher(), text);
        return true;
    });
}

GrammarAnalysisDlg::~GrammarAnalysisDlg() = default;

void GrammarAnalysisDlg::ShowOutcome(const Outcome& outcome)
{
    // Group headers are enabled but not selectable, and they carry no topic data.
    const auto addGroup = [this](const QString& title) {
        auto* group = new QTreeWidgetItem(m_findings, {title});
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setExpanded(true);
        return group;
    };
    const auto addFinding = [](QTreeWidgetItem* group, const std::string& topic, const std::string& words,
                               bool fromRules) {
        // A rule's matched words are '/'-separated pieces with blanks at word edges; shown plainly.
        QStringList shown;
        // For example, " has / been /" splits into " has ", " been " and "", and is shown as "has
        // / been". The raw string is still stored under kWordsRole, because the span matching
        // needs it.
        for (const QString& piece : QString::fromStdString(words).split(QLatin1Char('/'))) {
            if (!piece.trimmed().isEmpty()) {
                shown << piece.trimmed();
            }
        }
        auto* item = new QTreeWidgetItem(group, {QString::fromStdString(topic), shown.join(QStringLiteral(" / "))});
        item->setData(0, kTopicRole, QString::fromStdString(topic));
        item->setData(0, kWordsRole, QString::fromStdString(words));
        item->setData(0, kFromRulesRole, fromRules);
    };

    const bool parserFound = !outcome.parser.findings.empty();
    // The order matters: a missing parser is reported first, then an incomplete parse, then an
    // empty result, and only then the counts.
    if (!outcome.parserProblem.empty()) {
        m_parserLine->setText(QStringLiteral("无法使用句法分析(%1),下面只列出词表匹配的结果,可能有误.")
                                  .arg(QString::fromStdString(outcome.parserProblem)));
    } else if (outcome.parser.status != analysis::ParseStatus::Complete) {
        m_parserLine->setText(QStringLiteral("句法分析未能完整分析此句,下面只列出词表匹配的结果,可能有误."));
    } else if (!parserFound) {
        m_parserLine->setText(QStringLiteral("句法分析没有找到时态、语态、从句等主题."));
    } else {
        m_parserLine->setText(QStringLiteral("句法分析找到 %1 项;另有 %2 项词表匹配,已收起,点开可看.")
                                  .arg(outcome.parser.findings.size())
                                  .arg(outcome.rules.size()));
    }
    // The parser group is added before the rule group, so when it exists it is topLevelItem(0),
    // which the selection below relies on.
    if (parserFound) {
        QTreeWidgetItem* group = addGroup(QStringLiteral("句法分析"));
        for (const analysis::Finding& finding : outcome.parser.findings) {
            addFinding(group, finding.topic, finding.words, false);
        }
    }
    // The word lists match single words out of context ("left" as a past tense in "turn left"),
    // so their topics are only hints: below the parser's and closed while the parser found any.
    QTreeWidgetItem* rules = addGroup(QStringLiteral("词表规则"));
    // The group's second column explains why its rows may be wrong, with the count. The tooltip
    // repeats it in case the column cuts it off.
    rules->setText(1, QStringLiteral("按词表逐词匹配得出, 不看句子结构, 可能有误 (%1 项)").arg(outcome.rules.size()));
    rules->setToolTip(1, rules->text(1));
    QFont hint = rules->font(1);
    hint.setItalic(true);
    rules->setFont(1, hint);
    for (const analysis::RuleTopic& topic : outcome.rules) {
        addFinding(rules, topic.selection, topic.matchedWords, true);
    }
    // expandAll also opens the rule group. It is then closed again when the parser found anything,
    // so the parser's findings come first to the eye.
    m_findings->expandAll();
    rules->setExpanded(!parserFound);
    if (parserFound) {
        // parserFound ensures that group 0 exists and has a first child. Making that child current
        // fires currentItemChanged, which highlights its words and enables the search button.
        m_findings->setCurrentItem(m_findings->topLevelItem(0)->child(0));
    }
    emit analysed();
}

void GrammarAnalysisDlg::HighlightFinding(QTreeWidgetItem* item)
{
    QList<QTextEdit::ExtraSelection> marks;
    // Null (no current item) and group rows both count as "no finding". Either way the highlight
    // is cleared and the button disabled.
    const bool isFinding = item != nullptr && item->data(0, kTopicRole).isValid();
    m_search->setEnabled(isFinding);
    if (isFinding) {
        const std::string text = m_text.toStdString();
        const std::string words = item->data(0, kWordsRole).toString().toStdString();
        // Rule words and parser words are written differently, so each kind has its own way of
        // finding its spans in the sentence.
        const std::vector<analysis::WordSpan> spans = item->data(0, kFromRulesRole).toBool()
                                                          ? analysis::MatchedWordSpans(text, words)
                                                          : analysis::FindingSpans(text, words);
        for (const analysis::WordSpan& span : spans) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(m_sentence->document());
            // The span offsets are UTF-8 byte positions, while QTextCursor counts QString (UTF-16)
            // positions; both ends are converted.
            mark.cursor.setPosition(Utf16Position(text, span.start));
            mark.cursor.setPosition(Utf16Position(text, span.start + span.length), QTextCursor::KeepAnchor);
            mark.format.setBackground(QColor(255, 230, 0));
            mark.format.setFontWeight(QFont::Bold);
            marks.append(mark);
        }
    }
    // An empty list clears the marks left by the previous finding.
    m_sentence->setExtraSelections(marks);
}

void GrammarAnalysisDlg::ChooseTopic(QTreeWidgetItem* item)
{
    // A group header or no item does nothing, so double-clicking a group header leaves the dialog
    // open.
    if (item == nullptr || !item->data(0, kTopicRole).isValid()) {
        return;
    }
    m_chosenTopic = item->data(0, kTopicRole).toString().toStdString();
    // Findings from the rule group have kFromRulesRole set, so anything else counts as chosen by
    // the parser.
    m_chosenByParser = !item->data(0, kFromRulesRole).toBool();
    accept();
}

} // namespace lectoria::ui
