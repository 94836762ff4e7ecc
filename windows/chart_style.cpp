// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_style.h"

#include <algorithm>
#include <cmath>

namespace zorvan {

// Share 0 lands on area.bottom() and share 1 on bottom minus (height − 1), the top row; e.g.
// bottom 180, height 161, range 0 to 100, level 50 gives 180 − 80 = 100.
int chart_row_of(const QRect& area, double level, double lowest, double highest)
{
    const double clamped = std::clamp(level, lowest, highest);
    const double share = (clamped - lowest) / (highest - lowest);
    return area.bottom() - static_cast<int>(std::lround(share * (area.height() - 1)));
}

bool save_chart_picture(const QImage& picture, const QString& path, QString& error)
{
    if (picture.save(path, "PNG"))
        return true;
    error = QStringLiteral("%1 lässt sich nicht als Bild speichern").arg(path);
    return false;
}

} // namespace zorvan
