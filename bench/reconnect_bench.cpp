// SPDX-License-Identifier: GPL-3.0-or-later
// How quickly the console notices a receiver line that goes away and takes it up again
// when it comes back, over a real pseudo-terminal behind a stable name (as a USB
// adapter's /dev/serial/by-id link), and what the waiting costs.
//
// Each pull: the receiver's end hangs up; the time until the port switch shows the
// line closed is "noticed". After a spell of waiting, a new pseudo-terminal appears
// behind the same name; the time until the first level reply is "back". The CPU this
// process spends per wall second while it waits is "waiting CPU".
//
// Usage: reconnect_bench [PULLS] [WAIT_SECONDS]   (20 and 2 by default)

#include "link_probe.h"
#include "pty_receiver.h"
#include "qt_event_loop.h"
#include "qt_serial_port.h"
#include "receiver.h"
#include "simulated_receiver.h"
#include "spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zorvan::LineState;

double cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets events run until `done` holds or `limit` passes; the time it took, or -1. The
// loop looks at `done` at least every `look` (and after every event).
double wait_until(zorvan::QtEventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds limit,
                  std::chrono::milliseconds look = 10ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return -1;
        loop.wait_for_events(look);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The receiver's end of the line: a pseudo-terminal with the simulated receiver on it.
struct Receiver {
    explicit Receiver(zorvan::EventLoop& loop) : receiver(pty, loop)
    {
        QString error;
        if (!pty.open(error))
            std::fprintf(stderr, "reconnect_bench: %s\n", qPrintable(error));
        pty.on_receive([this](char c) { receiver.receive(c); });
    }
    zorvan::PtyReceiver pty;
    zorvan::SimulatedReceiver receiver;
};

void print_figure(const char* name, std::vector<double> values, const char* unit)
{
    if (values.empty())
        return;
    const std::size_t count = values.size();
    const zorvan::bench::Spread s = zorvan::bench::spread(std::move(values));
    std::printf("%-14s min %9.4f  median %9.4f  max %9.4f %s  (%zu)\n", name, s.min, s.median, s.max, unit, count);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pulls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int wait_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;

    zorvan::QtEventLoop loop;
    QTemporaryDir dir;
    const QString stable = dir.filePath(QStringLiteral("usb-Zorvan-if00-port0"));
    auto far_end = std::make_unique<Receiver>(loop);
    QFile::link(far_end->pty.device_path(), stable);

    zorvan::QtSerialPort port;
    port.set_device_path(stable);
    zorvan::Receiver console(port, loop);
    const zorvan::ReceiverLink& link = console.link();
    int levels = 0;
    QObject::connect(&link, &zorvan::ReceiverLink::level_read, [&] { ++levels; });
    console.control().switch_port();
    if (wait_until(loop, [&] { return levels > 0; }, 10s) < 0) {
        std::fprintf(stderr, "reconnect_bench: no level reply at the start\n");
        return 1;
    }

    std::vector<double> noticed;
    std::vector<double> back;
    std::vector<double> waiting_cpu;
    for (int pull = 0; pull < pulls; ++pull) {
        far_end->pty.hang_up();
        const double took = wait_until(loop, [&] { return link.line_state() == LineState::Waiting; }, 10s);
        if (took < 0) {
            std::fprintf(stderr, "reconnect_bench: pull %d was not noticed: %s, port %s, sending \"%s\"\n",
                         pull + 1, qPrintable(link.line_words()), port.is_open() ? "open" : "closed",
                         qPrintable(zorvan::LinkProbe(link).sending()));
            return 1;
        }
        noticed.push_back(took);
        // As udev does for a pulled adapter, the stable name goes with the device: left in
        // place, it would lead to whatever pseudo-terminal of another program takes the
        // number next, and the console would rightly open that one.
        QFile::remove(stable);
        far_end.reset();

        QElapsedTimer wall;
        wall.start();
        const double cpu_before = cpu_seconds();
        // Only the console's own timers wake it here.
        wait_until(loop, [] { return false; }, std::chrono::seconds(wait_seconds), 1s);
        waiting_cpu.push_back((cpu_seconds() - cpu_before) / (static_cast<double>(wall.nsecsElapsed()) / 1e9));

        far_end = std::make_unique<Receiver>(loop);
        QFile::link(far_end->pty.device_path(), stable);
        const int before = levels;
        const double returned = wait_until(loop, [&] { return levels > before; }, 10s);
        if (returned < 0) {
            std::fprintf(stderr, "reconnect_bench: pull %d did not come back: %s, %s\n", pull + 1,
                         qPrintable(link.line_words()), qPrintable(zorvan::LinkProbe(link).sending()));
            return 1;
        }
        back.push_back(returned);
    }

    std::printf("%d pulls over a pseudo-terminal behind %s, %d s of waiting each\n", pulls, qPrintable(stable),
                wait_seconds);
    print_figure("noticed", noticed, "ms");
    print_figure("back", back, "ms (to the first level reply)");
    print_figure("waiting CPU", waiting_cpu, "s per s");
    return 0;
}
