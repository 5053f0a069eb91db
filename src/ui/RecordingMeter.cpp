// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingMeter.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>

namespace lectoria::ui {

namespace {

// The bar is kBarWidth pixels wide in sizeHint only; paintEvent gives it whatever width is left
// after the dot and the text. kGap separates the dot, text and bar, and kPadding is the inner
// border of the badge.
constexpr int kBarWidth = 90;
constexpr int kGap = 6;
constexpr int kPadding = 5;

} // namespace

RecordingMeter::RecordingMeter(QWidget* parent) : QWidget(parent)
{
    // Clicks and hovers pass through the badge to the pane beneath it, so the meter never takes
    // the mouse from the sentence.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its own font: the pane it sits on sizes its font to the sentence.
    setFont(QApplication::font());
    setToolTip(QStringLiteral("正在录音: 绿条随麦克风听到的声音起伏"));
}

void RecordingMeter::Show(double level, std::int64_t recordedMs)
{
    // Levels outside 0..1 are clamped, so a recorder that overshoots shows a full bar, not a
    // longer one.
    const double shown = std::clamp(level, 0.0, 1.0);
    // Repaints only when the clamped level changes or the shown whole second changes. For example,
    // going from 1200 ms to 1900 ms at the same level still shows 0:01 and skips the update.
    if (shown == m_level && recordedMs / 1000 == m_recordedMs / 1000) {
        return;
    }
    m_level = shown;
    m_recordedMs = recordedMs;
    update();
}

QString RecordingMeter::elapsedText() const
{
    // Negative times show as 0:00. For example, 75300 ms gives 75 s, which shows as "1:15", the
    // seconds padded to two digits.
    const std::int64_t seconds = std::max<std::int64_t>(0, m_recordedMs / 1000);
    return QStringLiteral("录音 %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QSize RecordingMeter::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int dot = metrics.height();
    // The width reserves a dot as wide as a text line and room for "录音 00:00", so the badge keeps
    // its size while the minutes stay below 100.
    return {kPadding + dot + kGap + metrics.horizontalAdvance(QStringLiteral("录音 00:00")) + kGap + kBarWidth + kPadding,
            metrics.height() + 2 * kPadding};
}

void RecordingMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A badge of its own colours: the pane under it may have any colour the learner chose.
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The dot is 4 px smaller than the smaller of the inner height and a text line.
    const int dot = std::min(area.height(), fontMetrics().height()) - 4;
    const int middle = area.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRect(area.left(), middle - dot / 2, dot, dot));

    const QString text = elapsedText();
    const int textLeft = area.left() + dot + kGap;
    const int textWidth = fontMetrics().horizontalAdvance(text);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(textLeft, area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text);

    // The bar: a frame, and inside it a fill that turns amber, then red, as the input nears full scale.
    const int barLeft = textLeft + textWidth + kGap;
    // An 8 px bar centred on the text line, at least 10 px wide even when the text leaves less
    // room.
    const QRect bar(barLeft, middle - 4, std::max(10, area.right() - barLeft), 8);
    painter.setPen(QColor(150, 150, 150));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRect(bar);
    // The fill stays inside the 1 px frame. With a 90 px bar and a level of 0.5, it is (90 - 2) *
    // 0.5 = 44 px wide.
    const int filled = static_cast<int>(m_level * (bar.width() - 2));
    if (filled > 0) {
        // Above 0.92 is red, above 0.75 is amber, and anything lower is green.
        const QColor colour = m_level > 0.92 ? QColor(220, 30, 30) : m_level > 0.75 ? QColor(230, 160, 0) : QColor(40, 170, 60);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 1));
    }
}

} // namespace lectoria::ui
