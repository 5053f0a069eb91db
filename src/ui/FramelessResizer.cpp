// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramelessResizer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace lectoria::ui {

// Left is tested before right and top before bottom, so on a window narrower than two borders a
// point can only get the left (or top) edge. For example, with size 100×80 and border 5, the point
// (97, 2) gives Right|Top, (5, 40) gives no edge, and (4, 40) gives Left.
Qt::Edges ResizeEdgesAt(QSize size, QPoint point, int border)
{
    Qt::Edges edges;
    if (point.x() < border) {
        edges |= Qt::LeftEdge;
    } else if (point.x() >= size.width() - border) {
        edges |= Qt::RightEdge;
    }
    if (point.y() < border) {
        edges |= Qt::TopEdge;
    } else if (point.y() >= size.height() - border) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

Qt::CursorShape ResizeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // The top-left and bottom-right corners run along a falling diagonal and get the "\"
        // cursor. The other two corners get "/".
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal) {
        return Qt::SizeHorCursor;
    }
    if (vertical) {
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

// The window is the QObject parent, so the resizer is deleted with it. The widget filter only
// catches the native window being created or replaced. Watch() runs at once in case the native
// window already exists.
FramelessResizer::FramelessResizer(QWidget* window, int border) : QObject(window), m_window(window), m_border(border)
{
    m_window->installEventFilter(this);
    Watch();
}

FramelessResizer::~FramelessResizer()
{
    // The override cursor belongs to the whole application, so a resizer that goes away while
    // showing a sizing cursor must pop it here.
    SetCursor(Qt::Edges());
}

void FramelessResizer::Watch()
{
    // The window's native window sees every pointer move, whichever child widget is under it.
    QWindow* handle = m_window->windowHandle();
    // Returning here keeps the filter from being installed twice on the same native window. The
    // handle is null until the widget has a native window; Show or WinIdChange later brings it
    // here again.
    if (handle == m_handle) {
        return;
    }
    if (m_handle != nullptr) {
        m_handle->removeEventFilter(this);
    }
    m_handle = handle;
    if (m_handle != nullptr) {
        m_handle->installEventFilter(this);
    }
}

void FramelessResizer::SetCursor(Qt::Edges edges)
{
    // At most one entry of this object is kept on the application's override-cursor stack. It is
    // pushed once, changed while it is up, and popped once when no edge is under the pointer.
    if (edges == Qt::Edges()) {
        if (m_cursorOverridden) {
            QGuiApplication::restoreOverrideCursor();
            m_cursorOverridden = false;
        }
        return;
    }
    if (m_cursorOverridden) {
        QGuiApplication::changeOverrideCursor(ResizeCursor(edges));
    } else {
        QGuiApplication::setOverrideCursor(ResizeCursor(edges));
        m_cursorOverridden = true;
    }
}

bool FramelessResizer::eventFilter(QObject* watched, QEvent* event)
{
    // Widget events are only used to re-attach to the native window; they are always passed on.
    if (watched == m_window) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
            Watch();
        }
        return false;
    }
    if (watched != m_handle) {
        return false;
    }
    // A maximised or full-screen window shows no sizing cursor and starts no resize, since its
    // edges are fixed.
    const bool resizable = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The cursor is only updated while no button is down, so it does not change shape in the
        // middle of a drag.
        if (mouse->buttons() == Qt::NoButton) {
            SetCursor(resizable ? ResizeEdgesAt(m_handle->size(), mouse->position().toPoint(), m_border) : Qt::Edges());
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = ResizeEdgesAt(m_handle->size(), mouse->position().toPoint(), m_border);
        // startSystemResize can return false. The press then falls through to the window as an
        // ordinary click. On success the window system runs the resize, so the sizing cursor is
        // dropped and the press is consumed.
        if (resizable && mouse->button() == Qt::LeftButton && edges != Qt::Edges() &&
            m_handle->startSystemResize(edges)) {
            SetCursor(Qt::Edges());
            return true;
        }
        break;
    }
    case QEvent::Leave:
        // The cursor is reset when the pointer leaves the native window, so the sizing cursor does
        // not stay up over other windows.
        SetCursor(Qt::Edges());
        break;
    default:
        break;
    }
    return false;
}

} // namespace lectoria::ui
