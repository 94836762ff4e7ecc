// How close the real-time poll cycle comes to what the line allows, and what it costs.
// Runs the console's link on Qt's event loop against the simulated receiver at 2400 baud
// and 10 ms pacing for the given number of seconds (default 10) and prints the level
// readings per second, the most the line and the pacing allow, their ratio, and the
// process's CPU seconds per wall second.

#include "link_state.h"
#include "qt_event_loop.h"
#include "receiver_link.h"
#include "simulated_setup.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace std::chrono_literals;
using std::chrono::duration;
using std::chrono::nanoseconds;

constexpr auto pacing = 10ms;
constexpr auto reply_latency = 5ms;
constexpr auto warm_up = 1s; // the opening status frame and its half-second pause
constexpr int level_reply_length = 3;

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int seconds_from(int argc, char** argv)
{
    if (argc < 2)
        return 10;
    const int seconds = std::atoi(argv[1]);
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds > 0]\n", argv[0]);
        std::exit(2);
    }
    return seconds;
}

struct Window {
    nanoseconds start{};
    int readings = 0;
    double cpu_at_start = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = seconds_from(argc, argv);
    QCoreApplication app(argc, argv);

    zorvan::QtEventLoop loop;
    zorvan::SimulatedSetup sim{loop, zorvan::InitialCts::Low};
    sim.receiver.set_reply_latency(reply_latency);
    if (!sim.line.set_settings(QStringLiteral("2400,e,7,2")))
        return 1;
    zorvan::LinkState state;
    zorvan::ReceiverLink link{state, sim.line, loop};
    link.senden().set_interval(pacing);

    // Counting starts at a level reply once the cycle has settled, and ends at one.
    std::optional<Window> window;
    nanoseconds last_reading{};
    link.set_level_hook([&](const QString&) {
        const nanoseconds now = loop.now();
        if (!window) {
            if (now >= warm_up)
                window = Window{now, 0, cpu_seconds()};
            return;
        }
        ++window->readings;
        last_reading = now;
    });

    link.rs232_switch_click();
    sim.line.set_cts(true);
    QTimer::singleShot(warm_up + std::chrono::seconds(seconds), &app, &QCoreApplication::quit);
    app.exec();

    if (!window || window->readings == 0) {
        std::fprintf(stderr, "no level readings\n");
        return 1;
    }
    const double wall = duration<double>(last_reading - window->start).count();
    const double cpu = cpu_seconds() - window->cpu_at_start;
    const double rate = window->readings / wall;
    const nanoseconds cycle = pacing + sim.line.char_time() + reply_latency + level_reply_length * sim.line.char_time();
    const double most = 1.0 / duration<double>(cycle).count();

    std::printf("measured over          %.2f s\n", wall);
    std::printf("level readings/s       %.2f\n", rate);
    std::printf("most the line allows   %.2f  (cycle %.2f ms: tick + 1 char out + %lld ms latency + %d chars back)\n",
                most, duration<double, std::milli>(cycle).count(),
                static_cast<long long>(reply_latency.count()), level_reply_length);
    std::printf("ratio                  %.3f  (goal >= 0.95)\n", rate / most);
    std::printf("CPU s per wall s       %.4f  (goal <= 0.01)\n", cpu / wall);
    return 0;
}
