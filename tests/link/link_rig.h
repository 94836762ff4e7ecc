// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_probe.h"
#include "receiver.h"
#include "simulated_line.h"
#include "simulated_receiver.h"
#include "virtual_event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zorvan {

struct SeenFrame {
    std::chrono::nanoseconds at;
    StatusFrame frame;
};

// The console's link over the simulated line to the simulated receiver, in virtual time.
struct LinkRig {
    LinkRig()
    {
        line.on_transmit([this](char c) { receiver.receive(c); });
        QObject::connect(&link, &ReceiverLink::status_decoded, [this](const StatusFrame& frame) {
            frames.push_back({loop.now(), frame});
            if (on_frame)
                on_frame();
        });
        QObject::connect(&link, &ReceiverLink::level_read, [this](double level) {
            levels.push_back(level);
            level_times.push_back(loop.now());
        });
        QObject::connect(&link, &ReceiverLink::status_arrived, [this] { ++locates; });
        QObject::connect(&link, &ReceiverLink::switch_colour_changed,
                         [this](SwitchColour colour) { colours.push_back(colour); });
    }

    // Opens the port and lets the receiver raise CTS: the cycle starts at once.
    void open_and_raise_cts()
    {
        control.switch_port();
        line.set_cts(true);
    }

    // Advances a millisecond at a time until `done` holds; false after `limit`.
    bool run_until(const std::function<bool()>& done, std::chrono::nanoseconds limit = std::chrono::seconds(10))
    {
        const std::chrono::nanoseconds end = loop.now() + limit;
        while (!done()) {
            if (loop.now() >= end)
                return false;
            loop.advance(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Runs until the console has written `text` (counted from the sent() index `from`).
    bool run_until_sent(const QByteArray& text, std::size_t from = 0, std::chrono::nanoseconds limit = std::chrono::seconds(10))
    {
        return run_until([&] { return sent_from(from).contains(text); }, limit);
    }

    // Runs `action` after `delay` of virtual time, also from inside the pause.
    void after(std::chrono::nanoseconds delay, std::function<void()> action)
    {
        auto timer = loop.create_timer(std::chrono::ceil<std::chrono::milliseconds>(delay));
        timer->set_single_shot(true);
        timer->on_tick(std::move(action));
        timer->start();
        scheduled.push_back(std::move(timer));
    }

    QByteArray sent_from(std::size_t from) const { return line.sent_text().mid(static_cast<qsizetype>(from)); }

    // When the console wrote the first character of `text`, searching from sent() index `from`.
    std::chrono::nanoseconds written_at(const QByteArray& text, std::size_t from = 0) const
    {
        const qsizetype at = line.sent_text().indexOf(text, static_cast<qsizetype>(from));
        return at < 0 ? std::chrono::nanoseconds::max() : line.sent()[static_cast<std::size_t>(at)].at;
    }

    // Brings the cycle into its level phase: "e" has just gone out.
    void enter_level_phase()
    {
        open_and_raise_cts();
        ASSERT_TRUE(run_until([&] { return !levels.empty(); }));
        const std::size_t from = line.sent().size();
        ASSERT_TRUE(run_until_sent("e", from));
    }

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    SimulatedReceiver receiver{line, loop};
    Receiver console{line, loop};
    const ReceiverLink& link = console.link();
    ReceiverControl& control = console.control();
    LinkProbe probe{link};

    std::vector<std::unique_ptr<Timer>> scheduled;
    std::function<void()> on_frame;
    std::vector<SeenFrame> frames;
    std::vector<double> levels;
    std::vector<std::chrono::nanoseconds> level_times;
    std::vector<SwitchColour> colours;
    int locates = 0;
};

} // namespace zorvan
