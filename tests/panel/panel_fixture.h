// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_probe.h"
#include "qt_printers.h"
#include "simulated_line.h"
#include "ulmat.h"
#include "virtual_event_loop.h"
#include "window_fixture.h"

#include <QLineEdit>

#include <array>
#include <chrono>
#include <functional>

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

    QLineEdit* channel() { return get<QLineEdit>("Channel"); }
    QLineEdit* qrg() { return get<QLineEdit>("QRG"); }
    LinkProbe probe() const { return LinkProbe(window.link()); }

    // A command queued earlier and sent, unanswered, by the watchdog; the line closed again.
    void settle()
    {
        receiver.control().switch_port();
        line.set_cts(true);
        receiver.control().set_mode(3);
        loop.advance(std::chrono::milliseconds(2100));
        line.set_cts(false);
        receiver.control().switch_port();
    }

    // Advances a millisecond at a time until `done` holds; false after ten seconds.
    bool run_until(const std::function<bool()>& done)
    {
        for (int ms = 0; ms < 10'000; ++ms) {
            if (done())
                return true;
            loop.advance(std::chrono::milliseconds(1));
        }
        return done();
    }

    static inline const QString earlier = QStringLiteral("D01m3C01");

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    Receiver receiver{line, loop};
    Ulmat window{receiver};
};

} // namespace zorvan
