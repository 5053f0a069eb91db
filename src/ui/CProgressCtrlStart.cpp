// SPDX-License-Identifier: GPL-3.0-or-later
#include "CProgressCtrlStart.h"

#include <QPainter>

namespace lectoria::ui {

CProgressCtrlStart::CProgressCtrlStart(QWidget* parent) : QProgressBar(parent)
{
    setMinimumHeight(22);
}

// The percentage is (value − minimum) × 100 / maximum, worked in long long so that the product
// cannot overflow an int; with minimum 0, maximum 40 and value 10 it reads 25 %. A maximum of zero
// or less gives 0, and a negative result is raised to 0 below.
QString CProgressCtrlStart::text() const
{
    const int upper = maximum();
    const int percent = upper > 0 ? static_cast<int>(static_cast<long long>(value() - minimum()) * 100 / upper) : 0;
    return QStringLiteral("正在恢复关闭时的状态,已完成%1%").arg(std::max(percent, 0));
}

void CProgressCtrlStart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    const int range = maximum() - minimum();
    // The filled width scales the value into the bar's pixel width; with a range of 50, a value of
    // 25 and a width of 400 it is 200 pixels, and an empty range fills nothing.
    const int filled =
        range > 0 ? static_cast<int>(static_cast<long long>(value() - minimum()) * area.width() / range) : 0;
    painter.fillRect(area, QColor(200, 50, 200));
    // From red at the left edge to yellow at the end of the filled part.
    QLinearGradient gradient(area.left(), 0, area.left() + std::max(filled, 1), 0);
    gradient.setColorAt(0.0, QColor(255, 0, 0));
    gradient.setColorAt(1.0, QColor(255, 255, 0));
    painter.fillRect(QRect(area.left(), area.top(), filled, area.height()), gradient);
    painter.setPen(QColor(0, 255, 0));
    painter.drawText(area, Qt::AlignCenter, text());
}

} // namespace lectoria::ui
