// SPDX-License-Identifier: GPL-3.0-or-later
#include "toggle_window.h"

#include "window_placement.h"

#include <QKeyEvent>
#include <QMargins>
#include <QScreen>

namespace zorvan {

namespace {

// How much the desktop's frame adds around the window's contents on each side.
QMargins frame_of(const QWidget& window)
{
    // geometry is the contents area and frameGeometry includes the desktop's frame; each margin is
    // their difference on that side, e.g. a 30-pixel title bar gives a top of 30.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

QList<QRect> ToggleWindow::open_side_windows(const QWidget& main) const
{
    QList<QRect> open;
    // Only visible ToggleWindows that are direct children of the main window, other than this one,
    // are passed on, so the new placement can avoid them.
    for (const auto* side : main.findChildren<ToggleWindow*>(Qt::FindDirectChildrenOnly)) {
        if (side != this && side->isVisible())
            open << side->frameGeometry();
    }
    return open;
}

ToggleWindow::ToggleWindow(Qt::Key key, QWidget* parent) : QWidget(parent, Qt::Window), m_key(key) {}

void ToggleWindow::toggle()
{
    if (isVisible()) {
        // may_hide can veto the hiding; the window then stays open.
        if (may_hide())
            hide();
        return;
    }
    // The window is placed anew only on the first opening, or while it still stands where it was
    // last placed. A window the operator moved stays where it was put.
    if (!m_placed_at || pos() == *m_placed_at)
        place_beside_main_window();
    show();
    raise();
    activateWindow();
}

void ToggleWindow::place_beside_main_window()
{
    const QWidget* main = parentWidget();
    if (!main)
        return;
    // A window not shown yet has no frame: the main window's tells how large one is.
    QMargins frame = frame_of(*this);
    if (frame.isNull())
        frame = frame_of(*main);
    // place_beside works with outer frames, so the size is grown by the frame here and shrunk back
    // before resize.
    const QRect placed = place_beside(main->frameGeometry(), size().grownBy(frame), main->screen()->availableGeometry(),
                                      open_side_windows(*main));
    resize(placed.size().shrunkBy(frame));
    move(placed.topLeft());
    m_placed_at = pos();
}

void ToggleWindow::keyPressEvent(QKeyEvent* event)
{
    // Only the bare key toggles the window; with any modifier the key goes on to QWidget.
    if (event->key() == m_key && event->modifiers() == Qt::NoModifier) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zorvan
