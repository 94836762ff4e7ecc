// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace zorvan {

// Where a window of `size` (its frame included) goes beside the main window, whose frame
// is `main`, so that it lies wholly in `screen` (the available area of the screen that
// shows the main window) and takes a free place among the side windows open already
// (`open`, their frames): to the right of the main window, else to its left, else to the
// right or left of an open side window, the first of these that covers neither the main
// window nor an open side window. Without such a place it goes over the main window's
// lower part, moved on from any open side window that lies exactly there. A window larger
// than the screen is made as large as it.
QRect place_beside(const QRect& main, const QSize& size, const QRect& screen, const QList<QRect>& open = {});

} // namespace zorvan
