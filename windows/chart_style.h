// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace zorvan {

// The charts share one look: light lines and text on black, the measured level in green,
// the strongest level in red.
namespace chart_colour {
inline const QColor background{0, 0, 0};
inline const QColor grid{60, 60, 60};
inline const QColor strong_grid{110, 110, 110};
inline const QColor text{220, 220, 220};
inline const QColor trace{0, 255, 0};
inline const QColor peak{255, 64, 64};
inline const QColor mark{0, 200, 255};
} // namespace chart_colour

// The row of a level in a chart's plot area, the lowest level on its bottom row and the
// highest on its top row; levels outside are held at the edge.
int chart_row_of(const QRect& area, double level, double lowest, double highest);

// Saves a chart's picture as PNG; on failure the error says in German which file could not
// be written.
bool save_chart_picture(const QImage& picture, const QString& path, QString& error);

} // namespace zorvan
