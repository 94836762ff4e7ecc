// SPDX-License-Identifier: GPL-3.0-or-later
// What steady polling costs the console, counted so that a change to the link can
// show it made polling no dearer. bench/poll_cost.sh runs it; see there.
//
//   poll_cost --link | --console | --console-log  DEVICE  --readings N | --seconds S
//
// DEVICE is the pseudo-terminal zorvan-sim serves; the receiver runs in that other
// process, so nothing it does is counted here. --link: the link alone (serial port,
// poll cycle) on Qt's event loop. --console: the whole console, made as the program
// makes it from a settings file naming DEVICE, its window shown (offscreen, say).
// --console-log: the same with the Logbuch window open beside it.
//
// Polling is counted from a few readings after the first level reply, once the cycle
// keeps pace. --readings N: callgrind's instrumentation runs over exactly N level
// readings and is dumped as "steady polling"; outside valgrind it costs nothing.
// --seconds S: this process's CPU seconds per wall second over S seconds.
//
// Only what any client of the link uses is touched here: the port switch, and the
// level notification.

#include "device_console.h"
#include "display_setup.h"
#include "poll_rate_span.h"
#include "qt_event_loop.h"
#include "qt_serial_port.h"
#include "receiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Readings let pass after the first before counting: caches, glyphs and the cycle settle.
constexpr int settling_readings = 20;
// The console's pacing, as the shipped settings file sets it.
constexpr auto pacing = 10ms;
// Polling starts when the link's two-second watchdog fires; allow it and a slow valgrind.
constexpr auto start_limit = 60s;

enum class Subject { Link, Console, ConsoleWithLog };

struct Options {
    Subject subject = Subject::Link;
    QString device;
    int readings = 0; // counted under callgrind; 0: a timed run instead
    std::chrono::seconds length{0};
};

std::optional<int> positive(const char* text, int most)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || number < 1 || number > most)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<Options> parse(int argc, char** argv)
{
    if (argc != 5)
        return std::nullopt;
    Options options;
    if (std::strcmp(argv[1], "--console") == 0)
        options.subject = Subject::Console;
    else if (std::strcmp(argv[1], "--console-log") == 0)
        options.subject = Subject::ConsoleWithLog;
    else if (std::strcmp(argv[1], "--link") != 0)
        return std::nullopt;
    options.device = QString::fromLocal8Bit(argv[2]);
    const auto number = positive(argv[4], 100000);
    if (!number)
        return std::nullopt;
    if (std::strcmp(argv[3], "--readings") == 0)
        options.readings = *number;
    else if (std::strcmp(argv[3], "--seconds") == 0)
        options.length = std::chrono::seconds(*number);
    else
        return std::nullopt;
    return options;
}

// Follows the level notifications and ends the run when the count is done.
class Meter : public QObject {
public:
    explicit Meter(const Options& options) : m_options(options) {}

    void reading()
    {
        ++m_seen;
        if (m_seen == settling_readings)
            begin();
        else if (m_seen > settling_readings)
            counted();
    }

    void report() const
    {
        const int counted = std::max(0, m_seen - settling_readings);
        std::printf("level readings counted   %d\n", counted);
        if (m_options.readings > 0 || !complete())
            return;
        std::printf("wall seconds             %.3f\n", m_wall);
        std::printf("CPU s per wall s         %.5f\n", m_cpu / m_wall);
    }

    bool complete() const
    {
        return m_options.readings > 0 ? m_seen - settling_readings == m_options.readings : m_wall > 0;
    }

private:
    void begin()
    {
        if (m_options.readings > 0) {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
            return;
        }
        m_clock.start();
        m_cpu = zorvan::bench::cpu_seconds();
        QTimer::singleShot(m_options.length, this, [this] { finish_timed(); });
    }

    void counted()
    {
        if (m_seen - settling_readings != m_options.readings)
            return;
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("steady polling");
        QCoreApplication::quit();
    }

    void finish_timed()
    {
        m_cpu = zorvan::bench::cpu_seconds() - m_cpu;
        m_wall = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        QCoreApplication::quit();
    }

    const Options& m_options;
    int m_seen = 0;
    QElapsedTimer m_clock;
    double m_cpu = 0;
    double m_wall = 0;
};

int run(const zorvan::ReceiverLink& link, const Options& options)
{
    Meter meter(options);
    QObject::connect(&link, &zorvan::ReceiverLink::level_read, &meter, [&meter] { meter.reading(); });
    QTimer::singleShot(start_limit + options.length, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    meter.report();
    if (meter.complete())
        return 0;
    std::fprintf(stderr, "poll_cost: the poll cycle over %s did not run to the end\n", qPrintable(options.device));
    return 1;
}

int run_link(const Options& options)
{
    zorvan::QtEventLoop loop;
    zorvan::QtSerialPort port;
    port.set_device_path(options.device);
    // The link paces at its design interval, the same 10 ms the console's settings give.
    zorvan::Receiver receiver(port, loop);
    receiver.control().switch_port();
    return run(receiver.link(), options);
}

int run_console(const Options& options)
{
    const auto console = zorvan::bench::DeviceConsole::open(options.device, pacing, "poll_cost");
    if (!console)
        return 1;
    if (options.subject == Subject::ConsoleWithLog)
        console->console().log_window().toggle();
    return run(console->link(), options);
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s --link | --console | --console-log  DEVICE  --readings N | --seconds S\n", argv[0]);
        return 2;
    }
    if (options->subject == Subject::Link) {
        QCoreApplication app(argc, argv);
        return run_link(*options);
    }
    zorvan::prepare_display();
    QApplication app(argc, argv);
    return run_console(*options);
}
