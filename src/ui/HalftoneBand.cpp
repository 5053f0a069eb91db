// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalftoneBand.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>

#include "PaneLayout.h"

namespace lectoria::ui {

// The band covers its whole parent, lets the mouse through and never takes focus. It filters the
// parent so it can follow resizes, and it starts hidden until ShowLine is called.
HalftoneBand::HalftoneBand(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    hide();
}

QRect HalftoneBand::BandRect(const QLine& line)
{
    const int half = layout::kDragBandWidth / 2;
    // A line with equal x ends is vertical. Any other line is treated as horizontal and only its
    // y1 is used. The band reaches half the band width to each side of the line.
    if (line.x1() == line.x2()) {
        return Edges(line.x1() - half, std::min(line.y1(), line.y2()), line.x1() + half,
                     std::max(line.y1(), line.y2()));
    }
    return Edges(std::min(line.x1(), line.x2()), line.y1() - half, std::max(line.x1(), line.x2()), line.y1() + half);
}

void HalftoneBand::ShowLine(const QLine& line)
{
    const QRect old = m_band;
    m_band = BandRect(line);
    // When the same band is already on screen, nothing is repainted.
    if (old == m_band && isVisible()) {
        return;
    }
    // The geometry is refreshed, and the band is raised above any siblings added since it was last
    // shown.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    // Repainting the old rectangle erases the previous band; repainting the new one draws it.
    update(old);
    update(m_band);
}

void HalftoneBand::HideLine()
{
    const QRect old = m_band;
    m_band = QRect();
    // The old area is repainted before hiding, so the inverted pixels are removed from the
    // parent's image.
    update(old);
    hide();
}

void HalftoneBand::paintEvent(QPaintEvent* /*event*/)
{
    if (m_band.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // White through a difference composition inverts each channel; the pattern's empty pixels
    // are left alone, which gives the checkerboard.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // The pattern is anchored at the widget's origin rather than at the band, so bands at
    // neighbouring positions share one checkerboard phase.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(m_band, QBrush(Qt::white, Qt::Dense4Pattern));
}

bool HalftoneBand::eventFilter(QObject* watched, QEvent* event)
{
    // The band keeps covering its parent after a resize. The event is passed on, not consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lectoria::ui
