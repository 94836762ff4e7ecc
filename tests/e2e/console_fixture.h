// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qt_printers.h"
#include "run_until.h"
#include "simulated_setup.h"
#include "station_section.h"
#include "ulmat.h"
#include "virtual_event_loop.h"
#include "window_fixture.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

namespace zorvan {

// The console's window over the simulated line to the simulated receiver, all in
// virtual time: nothing moves until the test advances the clock.
class ConsoleTest : public WindowTest {
protected:
    explicit ConsoleTest(InitialCts cts = InitialCts::Held) : sim(loop, cts), receiver(sim.line, loop), window(receiver) {}

    QWidget& shown_window() override { return window; }

    // The database section over `store`, wired to the window and the receiver as the
    // program wires it.
    std::unique_ptr<StationSection> make_section(StationStore& store, Prompter& prompter)
    {
        const StationSection::Wiring wiring{window, window.panel().stations, receiver.link(), receiver.control(),
                                            window.flags(), loop};
        return std::make_unique<StationSection>(wiring, store, prompter);
    }

    void click(const char* name) { QTest::mouseClick(get(name), Qt::LeftButton); }

    void advance(std::chrono::nanoseconds span) { loop.advance(span); }

    // Advances a millisecond at a time until `done` holds; false once `limit` has passed.
    bool run_until(const std::function<bool()>& done, std::chrono::nanoseconds limit = std::chrono::seconds(10))
    {
        return testing::run_until(loop, done, limit);
    }

    // Everything the console has written, and what it wrote from sent() index `from` on.
    QByteArray wire() const { return sim.line.sent_text(); }
    std::size_t mark() const { return sim.line.sent().size(); }
    QByteArray wire_from(std::size_t from) const { return wire().mid(static_cast<qsizetype>(from)); }
    bool run_until_sent(const QByteArray& text, std::size_t from = 0,
                        std::chrono::nanoseconds limit = std::chrono::seconds(10))
    {
        return run_until([&] { return wire_from(from).contains(text); }, limit);
    }

    // Runs until the console polls the level steadily from sent() index `from` on: two
    // polls in a row, so the reply to the first was read and shown.
    bool run_until_polling(std::size_t from) { return run_until_sent("ee", from); }

    // The operator opens the port; the receiver's first status frame is shown, answered
    // with "A01", and the level phase begins.
    bool open_and_reach_level_phase()
    {
        const std::size_t from = mark();
        click("RS232_switch");
        return run_until_sent("A01", from) && run_until_polling(from);
    }

    VirtualEventLoop loop;
    SimulatedSetup sim;
    Receiver receiver;
    Ulmat window;
};

} // namespace zorvan
