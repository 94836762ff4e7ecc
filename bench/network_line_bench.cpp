// SPDX-License-Identifier: GPL-3.0-or-later
// What reaching the receiver through ser2net costs: the whole console polls the same
// receiver once over its pseudo-terminal directly and once over RFC 2217 through
// Debian's ser2net on loopback, in turns, and the level readings per second and this
// process's CPU seconds per wall second are compared. Goals: the network rate at least
// 0.97 of the local one, its CPU at most 0.002 s/s above.
//
// The receiver is zorvan-sim, a process of its own, as is ser2net: neither is counted,
// and the console wakes for each reply alike on both lines. (A receiver served from
// this process would share the console's wake-ups on the local line only, and charge
// the network line with the difference.) Both consoles count CTS as held (CTS=0):
// ser2net in front of a pseudo-terminal reports it low. ser2net is configured as the
// README advises, without its character delay (which holds each reply back some 4 ms).
//
// A virtual machine's CPU figures wander by half from one span to the next, so the
// lines take turns in rounds, the first line alternating from round to round, and the
// goals are judged on the median of the rounds' paired ratio and difference.
//
// Usage: network_line_bench [SECONDS [ROUNDS]]   (4 s turns, 6 rounds by default)

#include "device_console.h"
#include "display_setup.h"
#include "poll_rate_span.h"
#include "simulator_process.h"
#include "spread.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zorvan::bench::Span;
using zorvan::bench::Spread;

constexpr auto pacing = 10ms;
constexpr int default_seconds = 4;
constexpr int default_rounds = 6;
// Readings let pass before counting: the first connection, caches and the cycle settle.
constexpr int settling_readings = 20;
constexpr auto start_limit = 30s;
constexpr double rate_goal = 0.97;
constexpr double cpu_goal = 0.002;
const QString ser2net_program = QStringLiteral("/usr/sbin/ser2net");

// Debian's ser2net serving `device` by RFC 2217 on a free loopback port.
class Ser2net {
public:
    bool start(const QString& device)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("connection: &receiver\n"
                                  "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                  "  connector: serialdev,%2,9600n81,local\n"
                                  "  options:\n"
                                  "    chardelay: false\n")
                       .arg(m_port)
                       .arg(device)
                       .toUtf8());
        file.close();
        m_process.start(ser2net_program, {QStringLiteral("-n"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                                          m_dir.filePath(QStringLiteral("ser2net.pid"))});
        return m_process.waitForStarted();
    }
    ~Ser2net()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QProcess m_process;
};

// One turn: the console over `device` until it polls steadily, then measured.
std::optional<Span> turn(const QString& device, int seconds)
{
    const auto console = zorvan::bench::DeviceConsole::open(device, pacing, "network_line_bench", QStringLiteral("CTS=0\n"));
    if (!console)
        return std::nullopt;
    if (!zorvan::bench::wait_for_readings(console->link(), settling_readings, start_limit)) {
        std::fprintf(stderr, "network_line_bench: no polling over %s: %s\n", qPrintable(device),
                     qPrintable(console->link().line_words()));
        return std::nullopt;
    }
    return zorvan::bench::measure(console->link(), seconds, [] {});
}

struct Round {
    Span local;
    Span network;
};

template <class Field>
Spread spread_of(const std::vector<Round>& rounds, Field field)
{
    std::vector<double> values;
    for (const Round& r : rounds)
        values.push_back(field(r));
    return zorvan::bench::spread(values);
}

void print(const char* line, const std::vector<Round>& rounds, Span Round::*side)
{
    const Spread rate = spread_of(rounds, [side](const Round& r) { return (r.*side).readings_per_second; });
    const Spread cpu = spread_of(rounds, [side](const Round& r) { return (r.*side).cpu_per_second; });
    const Spread woken = spread_of(rounds, [side](const Round& r) { return (r.*side).wakeups_per_reading; });
    std::printf("%-10s readings/s min %.2f median %.2f max %.2f   CPU s/s min %.4f median %.4f max %.4f"
                "   wake-ups per reading median %.2f\n",
                line, rate.min, rate.median, rate.max, cpu.min, cpu.median, cpu.max, woken.median);
}

} // namespace

int main(int argc, char** argv)
{
    zorvan::prepare_display();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : default_seconds;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : default_rounds;

    zorvan::bench::SimulatorProcess simulator;
    const QString device = simulator.start({}, "network_line_bench");
    if (device.isEmpty())
        return 1;
    Ser2net server;
    if (!server.start(device)) {
        std::fprintf(stderr, "network_line_bench: cannot start %s\n", qPrintable(ser2net_program));
        return 1;
    }

    std::vector<Round> measured;
    for (int r = 0; r < rounds; ++r) {
        const bool local_first = r % 2 == 0;
        const auto first = turn(local_first ? device : server.url(), seconds);
        const auto second = first ? turn(local_first ? server.url() : device, seconds) : std::nullopt;
        if (!first || !second)
            return 1;
        measured.push_back(local_first ? Round{*first, *second} : Round{*second, *first});
    }
    print("local", measured, &Round::local);
    print("rfc2217", measured, &Round::network);
    const Spread ratio = spread_of(
        measured, [](const Round& r) { return r.network.readings_per_second / r.local.readings_per_second; });
    const Spread extra = spread_of(measured, [](const Round& r) { return r.network.cpu_per_second - r.local.cpu_per_second; });
    std::printf("rate ratio per round min %.3f median %.3f max %.3f (goal: median >= %.2f): %s\n", ratio.min,
                ratio.median, ratio.max, rate_goal, ratio.median >= rate_goal ? "met" : "missed");
    std::printf("extra CPU per round min %.4f median %.4f max %.4f s/s (goal: median <= %.3f): %s\n", extra.min,
                extra.median, extra.max, cpu_goal, extra.median <= cpu_goal ? "met" : "missed");
    return 0;
}
