// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zorvan {

// The back colour of a push button goes into the palette role the window's style fills
// the key's face with, so it shows as it is and reads back from the widget.
inline void set_button_colour(QWidget& button, const QColor& colour)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, colour);
    button.setPalette(palette);
}

} // namespace zorvan
