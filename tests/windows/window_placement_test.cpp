// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_printers.h"
#include "toggle_window.h"
#include "window_placement.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

namespace zorvan {
namespace {

// The main window's frame and the level plot's, as a desktop with title bars draws them.
constexpr QSize main_size(647, 735);
// The side window's size used in most cases; 776 × 411.
constexpr QSize plot_size(776, 411);

// Without other open windows, the side window goes 8 px right of the main frame, else 8 px left of
// it. Failing both, it lies over the main window with the two bottom edges level. In every case it
// is then shifted to lie wholly on the screen.
TEST(WindowPlacementTest, ASideWindowLiesWhollyOnTheMainWindowsScreen)
{
    struct Case {
        const char* name;
        QPoint main;
        QSize size;
        QRect screen;
        QPoint expected;
    };
    // Traces with the 647 × 735 main frame at x 100: 100 + 647 + 8 = 755, and 755 + 776 = 1531
    // fits a screen 1531 wide exactly. With main at x 900, 1555 + 776 = 2331 overflows 2330, so
    // the window goes left to 900 − 8 − 776 = 116. With no room on either side, y = 0 + 735 − 411
    // = 324. With main at (300, 20) the window is pulled in to 1024 − 776 = 248 and 740 − 411 =
    // 329.
    const std::vector<Case> cases = {
        {"room on the right", {100, 50}, plot_size, {0, 0, 1920, 1050}, {755, 50}},
        {"room on the right, just", {100, 50}, plot_size, {0, 0, 1531, 1050}, {755, 50}},
        {"one pixel short on the right: left", {900, 50}, plot_size, {0, 0, 2330, 1050}, {116, 50}},
        {"room only on the left", {1200, 50}, plot_size, {0, 0, 1920, 1050}, {416, 50}},
        {"no room either side: over its lower part", {0, 0}, plot_size, {0, 0, 1024, 740}, {0, 324}},
        {"over it, pulled in from the right and bottom edges", {300, 20}, plot_size, {0, 0, 1024, 740}, {248, 329}},
        {"beside, lifted so its bottom is on the screen", {100, 700}, plot_size, {0, 0, 1920, 1050}, {755, 639}},
        {"beside a main window above the screen's top", {100, -100}, plot_size, {0, 0, 1920, 1050}, {755, 0}},
        {"beside, below a top panel", {100, 0}, plot_size, {0, 28, 1920, 1050}, {755, 28}},
        {"larger than the screen: made as large as it", {100, 50}, {1200, 900}, {0, 28, 1024, 740}, {0, 28}},
        {"second screen to the right, room there", {2000, 100}, plot_size, {1920, 0, 2560, 1440}, {2655, 100}},
        {"second screen to the right, no room", {2000, 100}, plot_size, {1920, 0, 1280, 1024}, {2000, 424}},
        {"second screen to the right, over it pulled in", {2500, 100}, plot_size, {1920, 0, 1280, 1024}, {2424, 424}},
        {"screen to the left, room on its left", {-700, 50}, plot_size, {-1920, 0, 1920, 1080}, {-1484, 50}},
        {"screen to the left, no room", {-1200, 50}, plot_size, {-1280, 0, 1280, 1024}, {-1200, 374}},
    };
    for (const Case& c : cases) {
        // Each case checks the top-left corner, a size clipped to the screen, and that the window
        // lies inside the screen.
        const QRect placed = place_beside(QRect(c.main, main_size), c.size, c.screen);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.name << ": at " << placed.x() << ", " << placed.y();
        // A window larger than the screen is shrunk to the screen's size, not moved off it.
        EXPECT_EQ(placed.size(), c.size.boundedTo(c.screen.size())) << c.name;
        EXPECT_TRUE(c.screen.contains(placed)) << c.name;
    }
}

// A new side window takes a free place: beside the main window, then beside the side
// windows open already, then over the station list, and never exactly over an open one.
TEST(WindowPlacementTest, ASideWindowTakesAPlaceNoOtherOpenSideWindowHas)
{
    struct Case {
        const char* name;
        QPoint main;
        QList<QRect> open;
        QRect screen;
        QPoint expected;
    };
    // 3840 px wide, so there is room for several windows side by side.
    const QRect wide(0, 0, 3840, 1050);
    const QRect small(0, 0, 1024, 740);
    // Beside an open window the same 8 px gap applies: 755 + 776 + 8 = 1539 and 2255 + 784 = 3039.
    // An open window that only partly covers the right place still pushes the new one beside it,
    // to 900 + 784 = 1684 at that window's y of 300. When no side has room, the window goes over
    // the main window, at (100, 50 + 324). When that spot is taken too, it steps to a nearby spot
    // still on the screen. The last three cases give those spots.
    const std::vector<Case> cases = {
        {"none open: right of the main window", {100, 50}, {}, wide, {755, 50}},
        {"one far off: right of the main window still", {100, 50}, {{2500, 600, 776, 411}}, wide, {755, 50}},
        {"right of the main window taken: right of that window", {100, 50}, {{755, 50, 776, 411}}, wide, {1539, 50}},
        {"right taken, room on the left", {1600, 50}, {{2255, 50, 776, 411}}, wide, {816, 50}},
        {"both sides taken: right of the right one", {1600, 50}, {{2255, 50, 776, 411}, {816, 50, 776, 411}}, wide,
         {3039, 50}},
        {"left of the main window taken, no room on its right: left of that window", {2500, 50},
         {{1716, 50, 776, 411}}, wide, {932, 50}},
        {"one moved over part of the right place: beside that one", {100, 50}, {{900, 300, 776, 411}}, wide,
         {1684, 300}},
        {"no room beside any: over the station list", {100, 50}, {{755, 50, 776, 411}}, {0, 0, 1920, 1050},
         {100, 374}},
        {"station list taken: moved down and right, kept on the screen", {0, 0}, {{0, 324, 776, 411}}, small,
         {24, 329}},
        {"station list taken in the screen's corner: moved up and left", {300, 20}, {{248, 329, 776, 411}}, small,
         {248, 320}},
        {"two there already: the first free step", {0, 0}, {{0, 324, 776, 411}, {24, 329, 776, 411}}, small, {0, 300}},
    };
    for (const Case& c : cases) {
        // The same size each time; only the open windows and the screen change.
        const QRect placed = place_beside(QRect(c.main, main_size), plot_size, c.screen, c.open);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.name << ": at " << placed.x() << ", " << placed.y();
        EXPECT_TRUE(c.screen.contains(placed)) << c.name;
    }
}

// The side windows find each other through the main window they belong to; a hidden one
// leaves its place free.
TEST(WindowPlacementTest, SideWindowsOpenedOneAfterTheOtherTakeDifferentPlaces)
{
    // A real window, shown and exposed, so that frameGeometry reports the desktop's placement.
    QWidget main;
    main.resize(600, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Both side windows have the main window as parent; the placement finds the other open side
    // windows through it.
    ToggleWindow first(Qt::Key_F9, &main);
    ToggleWindow second(Qt::Key_F11, &main);
    // Shown once before, as a desktop's window manager has framed them then.
    for (ToggleWindow* side : {&first, &second}) {
        // Each is shown and hidden once, so the window manager has framed it before toggle places
        // it.
        side->resize(400, 300);
        side->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(side));
        side->hide();
    }

    // Both open at once, so the second must avoid the first's place.
    first.toggle();
    second.toggle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_NE(second.frameGeometry().topLeft(), first.frameGeometry().topLeft());

    // The first is hidden and the second is closed and reopened, so the second finds the first's
    // old place free again and takes it.
    first.toggle();
    second.toggle();
    second.toggle();
    EXPECT_EQ(second.frameGeometry().topLeft(), first.frameGeometry().topLeft()) << "the hidden one's place is free";
}

} // namespace
} // namespace zorvan
