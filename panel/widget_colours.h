#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace zorvan {

// Colours go through the palette roles the style draws with, so they show under any
// style that honours the palette (Fusion among them) and read back from the widget.
inline void set_role_colour(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

// The back colour of a push button or drop-down list.
inline void set_button_colour(QWidget& button, const QColor& colour)
{
    set_role_colour(button, QPalette::Button, colour);
}

inline QColor button_colour(const QWidget& button) { return button.palette().color(QPalette::Button); }

} // namespace zorvan
