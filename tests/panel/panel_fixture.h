#pragma once

#include "qt_printers.h"
#include "simulated_line.h"
#include "ulmat.h"
#include "virtual_event_loop.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace zorvan {

// The keys in the order of the receiver's digits "1" ... "8".
inline constexpr std::array<const char*, 8> mode_keys{
    "Zorvan_MOD_A1", "Zorvan_MOD_A3", "Zorvan_MOD_R3", "Zorvan_MOD_J3",
    "Zorvan_MOD_Br8", "Zorvan_MOD_B8", "Zorvan_MOD_F0", "Zorvan_MOD_Fu"};
inline constexpr std::array<const char*, 8> bandwidth_keys{
    "zorvan_150HZ", "Zorvan_400HZ", "Zorvan_750HZ", "Zorvan_1750HZ",
    "Zorvan_3100HZ", "Zorvan_6000HZ", "Zorvan_USB3K", "Zorvan_LSB3K"};

// The window over a closed simulated line, shown and active so focus events flow.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template <class Widget = QWidget>
    Widget* get(const char* name)
    {
        auto* widget = window.findChild<Widget*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << "no control " << name;
        return widget;
    }

    // Keys go to the window as the desktop sends them, to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    QString focused() const
    {
        const QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    }

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    Ulmat window{loop, line};
};

} // namespace zorvan
