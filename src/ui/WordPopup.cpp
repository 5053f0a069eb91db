// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordPopup.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lectoria::ui {

namespace {

// Escapes dictionary text so that characters such as '<' or '&' in a headword, note or meaning
// show as themselves in the rich-text label and are not read as markup. Every dictionary field
// placed in the HTML below passes through here.
QString Text(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// A part with no entry gives one line with its written form. Otherwise the HTML is built in this
// order: the headword in large bold, the phonetic between slashes when there is one, an optional
// grey note, one div per meaning, and finally a blue line for exam names and frequency band.
QString DescribePart(const dictionary::Part& part)
{
    if (!part.found) {
        return QStringLiteral("<p><b>%1</b>：没有找到</p>").arg(Text(part.written));
    }
    const dictionary::Entry& entry = part.entry;
    QString html =
        QStringLiteral("<p><span style='font-size:15pt; font-weight:bold'>%1</span>").arg(Text(entry.headword));
    if (!entry.phonetic.empty()) {
        html += QStringLiteral("&nbsp;&nbsp;<span style='font-size:11pt'>/%1/</span>").arg(Text(entry.phonetic));
    }
    html += QStringLiteral("</p>");
    if (!part.note.empty()) {
        html += QStringLiteral("<p style='color:#666'>%1</p>").arg(Text(part.note));
    }
    for (const std::string& meaning : entry.meanings) {
        html += QStringLiteral("<div>%1</div>").arg(Text(meaning));
    }
    const std::string exams = dictionary::ExamNames(entry.tags);
    const std::string band = dictionary::FrequencyBand(entry.rank);
    // The blue line appears when either value is non-empty. The full-width separator is put in
    // only when both are present, so an entry with exam names and no band shows just the exam
    // names, with no stray dot.
    if (!exams.empty() || !band.empty()) {
        html +=
            QStringLiteral("<p style='color:#1f5fa8'>%1%2%3</p>")
                .arg(Text(exams), !exams.empty() && !band.empty() ? QStringLiteral("　·　") : QString(), Text(band));
    }
    return html;
}

} // namespace

// Every status except Found returns one fixed message at once, and only Found goes on to build the
// parts. The unavailable reason is a QString and does not pass through Text, so it is escaped here
// instead.
QString DescribeLookUp(const dictionary::LookUpResult& result, const QString& unavailable)
{
    const QString word = Text(result.word);
    switch (result.status) {
    case dictionary::LookUpStatus::Unavailable:
        return QStringLiteral("<p>无法查词：%1</p>").arg(unavailable.toHtmlEscaped());
    case dictionary::LookUpStatus::Empty:
        return QStringLiteral("<p>这里没有单词。</p>");
    case dictionary::LookUpStatus::Number:
        return QStringLiteral("<p><b>%1</b> 是数字，不用查词典。</p>").arg(word);
    case dictionary::LookUpStatus::NotEnglish:
        return QStringLiteral("<p>没有找到：“%1”不是英文单词。</p>").arg(word);
    case dictionary::LookUpStatus::NotFound:
        return QStringLiteral("<p>没有找到 <b>%1</b>。</p>").arg(word);
    case dictionary::LookUpStatus::Found:
        break;
    }
    QString html;
    // The heading with the part count is added only when the word was split into more than one
    // part. A single part shows just its entry.
    if (result.parts.size() > 1) {
        html += QStringLiteral("<p style='color:#666'>%1 由 %2 部分组成：</p>").arg(word).arg(result.parts.size());
    }
    for (const dictionary::Part& part : result.parts) {
        html += DescribePart(part);
    }
    return html;
}

// Qt::Popup makes the frame close on a click outside it. Turning off WA_DeleteOnClose keeps the
// object alive after it closes, so ShowResult can show the same popup again for the next word.
WordPopup::WordPopup(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setStyleSheet(QStringLiteral("WordPopup { background: #fffef5; border: 1px solid #8a8a8a; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    // The body width is held between 260 and 420 pixels, so long meanings wrap instead of widening
    // the popup. Mouse selection lets the text be copied.
    m_body = new QLabel(this);
    m_body->setWordWrap(true);
    m_body->setTextFormat(Qt::RichText);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->setMinimumWidth(260);
    m_body->setMaximumWidth(420);
    QFont font = m_body->font();
    font.setPixelSize(14);
    m_body->setFont(font);
    layout->addWidget(m_body);
    // The status line stays hidden until ShowStatus gives it text.
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setMaximumWidth(420);
    m_status->hide();
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    m_speak = new QPushButton(QStringLiteral("朗读"), this);
    m_speak->setToolTip(QStringLiteral("朗读这个单词"));
    m_add = new QPushButton(QStringLiteral("加入生词本"), this);
    m_add->setToolTip(QStringLiteral("把单词和它所在的句子记进生词本"));
    buttons->addWidget(m_speak);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);
    // The clicks are only re-emitted as the popup's own signals, and the popup itself does nothing
    // with them.
    connect(m_speak, &QPushButton::clicked, this, &WordPopup::speakRequested);
    connect(m_add, &QPushButton::clicked, this, &WordPopup::addRequested);
}

void WordPopup::ShowResult(const dictionary::LookUpResult& result, const QString& unavailable, const QRect& wordRect)
{
    m_body->setText(DescribeLookUp(result, unavailable));
    // Any status left from an earlier word, such as the result of adding it, is cleared so it does
    // not stay under a new entry.
    m_status->clear();
    m_status->hide();
    const bool found = result.status == dictionary::LookUpStatus::Found;
    m_speak->setVisible(found);
    m_add->setVisible(found);
    // The add button is enabled again as well as shown, so a disabled state from an earlier word
    // does not carry over.
    m_add->setEnabled(found);
    // The popup is resized to the new content before it is placed, because the placement below
    // reads height() and width().
    adjustSize();
    // Below the word where there is room on its screen, else above it; never off the screen.
    const QScreen* screen = QGuiApplication::screenAt(wordRect.center());
    // If no screen contains the word's centre, a 4096-pixel square at the origin is used as the
    // area.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(4096, 4096));
    QPoint at(wordRect.left(), wordRect.bottom() + 4);
    // For example, with the area bottom at 1000, the word bottom at 900 and a popup height of 200,
    // 904 + 200 is past 1000. The popup then goes above the word, with its top at the word's top
    // minus 204.
    if (at.y() + height() > area.bottom()) {
        at.setY(wordRect.top() - height() - 4);
    }
    // std::clamp needs its low bound to be at most its high bound. The std::max keeps that true
    // when the popup is wider or taller than the area, in which case it is pinned to the area's
    // left or top edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
    show();
    raise();
}

// Empty text hides the status line. The popup is resized but not moved, so it grows from where it
// already is.
void WordPopup::ShowStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    adjustSize();
}

// The body's HTML is turned back into plain text through a QTextDocument. The status is added on a
// new line only when it has text.
QString WordPopup::text() const
{
    QTextDocument document;
    document.setHtml(m_body->text());
    QString plain = document.toPlainText();
    if (!m_status->text().isEmpty()) {
        plain += QStringLiteral("\n") + m_status->text();
    }
    return plain;
}

} // namespace lectoria::ui
