#pragma once

#include "qt_printers.h"
#include "simulated_line.h"
#include "ulmat.h"
#include "virtual_event_loop.h"
#include "window_fixture.h"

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
class PanelTest : public WindowTest {
protected:
    QWidget& shown_window() override { return window; }

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    Ulmat window{loop, line};
};

} // namespace zorvan
