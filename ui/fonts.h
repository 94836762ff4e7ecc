// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace zorvan {

// The receiver's display face: a fourteen-segment italic, or a fixed face where it is
// not installed.
QFont display_font(double points);
// For a caption the segment face has no glyph for (the port switch's "@").
QFont symbol_font(double points);
// The window's text faces; the desktop's font matching supplies a metric twin when the
// named face is missing.
QFont arial_font(double points, bool bold = false);
QFont sans_serif_font(double points);

} // namespace zorvan
