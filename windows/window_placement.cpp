// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zorvan {

namespace {

// Between the main window and a window beside it.
constexpr int gap = 8;
// How far a window over another one is moved on from it: about a title bar, so the one
// beneath can still be reached.
constexpr int cascade_step = 24;

// The start of a span of `length` near `wanted`, pulled inside [low, high); a span longer
// than the room starts at low.
int pulled_in(int wanted, int length, int low, int high)
{
    return std::max(std::min(wanted, high - length), low);
}

QRect on_screen(const QPoint& wanted, const QSize& size, const QRect& screen)
{
    return {QPoint(pulled_in(wanted.x(), size.width(), screen.x(), screen.x() + screen.width()),
                   pulled_in(wanted.y(), size.height(), screen.y(), screen.y() + screen.height())),
            size};
}

bool fits_across(int x, int width, const QRect& screen)
{
    return x >= screen.x() && x + width <= screen.x() + screen.width();
}

bool covers_none(const QRect& place, const QList<QRect>& windows)
{
    return std::none_of(windows.begin(), windows.end(), [&place](const QRect& window) { return place.intersects(window); });
}

bool lies_exactly_over_one(const QRect& place, const QList<QRect>& windows)
{
    return std::any_of(windows.begin(), windows.end(),
                       [&place](const QRect& window) { return window.topLeft() == place.topLeft(); });
}

// To the right of `anchor`, else to its left, top edges level, where that is on the
// screen and covers none of `taken`.
std::optional<QRect> free_beside(const QRect& anchor, const QSize& size, const QRect& screen, const QList<QRect>& taken)
{
    for (const int x : {anchor.x() + anchor.width() + gap, anchor.x() - gap - size.width()}) {
        if (!fits_across(x, size.width(), screen))
            continue;
        const QRect place = on_screen(QPoint(x, anchor.y()), size, screen);
        if (covers_none(place, taken))
            return place;
    }
    return std::nullopt;
}

// Over the main window's lower part, the station list, leaving the receiver's readouts at
// its top in sight; moved on diagonally, down and right first, from side windows there.
QRect over_station_list(const QRect& main, const QSize& size, const QRect& screen, const QList<QRect>& open)
{
    const QPoint wanted(main.x(), main.y() + main.height() - size.height());
    const QRect place = on_screen(wanted, size, screen);
    if (!lies_exactly_over_one(place, open))
        return place;
    // One of as many steps as there are open windows is free, unless the screen's edges
    // hold the window in place.
    constexpr std::array<QPoint, 2> directions{QPoint(1, 1), QPoint(-1, -1)};
    for (qsizetype step = 1; step <= open.size(); ++step) {
        for (const QPoint& direction : directions) {
            const QRect moved = on_screen(wanted + direction * static_cast<int>(step) * cascade_step, size, screen);
            if (!lies_exactly_over_one(moved, open))
                return moved;
        }
    }
    return place;
}

} // namespace

QRect place_beside(const QRect& main, const QSize& size, const QRect& screen, const QList<QRect>& open)
{
    const QSize fitting = size.boundedTo(screen.size());
    QList<QRect> taken = open;
    taken.prepend(main);
    for (const QRect& anchor : taken) {
        if (const auto place = free_beside(anchor, fitting, screen, taken))
            return *place;
    }
    return over_station_list(main, fitting, screen, open);
}

} // namespace zorvan
