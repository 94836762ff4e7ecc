// SPDX-License-Identifier: GPL-3.0-or-later
// What reaching the receiver through ser2net costs: the whole console polls the same
// receiver once over its pseudo-terminal directly and once over RFC 2217 through
// Debian's ser2net on loopback, in turns, and the level readings per second and this
// process's CPU seconds per wall second are compared. Goals: the network rate at least
// 0.97 of the local one, its CPU at most 0.002 s/s above.
//
// The receiver answers on a pseudo-terminal served from this process on the same loop
// in both turns, so its share of the CPU is the same in both; ser2net runs in a process
// of its own and is not counted. Both consoles count CTS as held (CTS=0): ser2net in
// front of a pseudo-terminal reports it low. ser2net is configured as the README
// advises, without its character delay (which holds each reply back some 4 ms).
//
// Usage: network_line_bench [SECONDS]   (5 by default; three turns of each line)

#include "device_console.h"
#include "display_setup.h"
#include "poll_rate_span.h"
#include "pty_receiver.h"
#include "qt_event_loop.h"
#include "simulated_receiver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zorvan::bench::Span;

constexpr auto pacing = 10ms;
constexpr int turns = 3;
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
    int readings = 0;
    QObject::connect(&console->link(), &zorvan::ReceiverLink::level_read, [&] { ++readings; });
    QElapsedTimer waited;
    waited.start();
    while (readings < settling_readings) {
        if (std::chrono::milliseconds(waited.elapsed()) > start_limit) {
            std::fprintf(stderr, "network_line_bench: no polling over %s: %s\n", qPrintable(device),
                         qPrintable(console->link().line_words()));
            return std::nullopt;
        }
        zorvan::bench::run_for(100);
    }
    return zorvan::bench::measure(console->link(), seconds, [] {});
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void print(const char* line, const std::vector<Span>& spans)
{
    std::vector<double> rates;
    std::vector<double> cpus;
    for (const Span& s : spans) {
        rates.push_back(s.readings_per_second);
        cpus.push_back(s.cpu_per_second);
    }
    const Spread rate = spread(rates);
    const Spread cpu = spread(cpus);
    std::printf("%-10s readings/s min %.2f median %.2f max %.2f   CPU s/s min %.4f median %.4f max %.4f\n", line,
                rate.min, rate.median, rate.max, cpu.min, cpu.median, cpu.max);
}

} // namespace

int main(int argc, char** argv)
{
    zorvan::prepare_display();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    zorvan::PtyReceiver pty;
    QString error;
    if (!pty.open(error)) {
        std::fprintf(stderr, "network_line_bench: %s\n", qPrintable(error));
        return 1;
    }
    zorvan::QtEventLoop loop;
    zorvan::SimulatedReceiver receiver(pty, loop);
    pty.on_receive([&receiver](char c) { receiver.receive(c); });
    Ser2net server;
    if (!server.start(pty.device_path())) {
        std::fprintf(stderr, "network_line_bench: cannot start %s\n", qPrintable(ser2net_program));
        return 1;
    }

    std::vector<Span> local;
    std::vector<Span> network;
    for (int t = 0; t < turns; ++t) {
        const auto direct = turn(pty.device_path(), seconds);
        const auto remote = turn(server.url(), seconds);
        if (!direct || !remote)
            return 1;
        local.push_back(*direct);
        network.push_back(*remote);
    }
    print("local", local);
    print("rfc2217", network);
    const auto median = [](const std::vector<Span>& spans, double Span::*field) {
        std::vector<double> values;
        for (const Span& s : spans)
            values.push_back(s.*field);
        return spread(values).median;
    };
    const double ratio = median(network, &Span::readings_per_second) / median(local, &Span::readings_per_second);
    const double extra_cpu = median(network, &Span::cpu_per_second) - median(local, &Span::cpu_per_second);
    std::printf("rate ratio %.3f (goal >= %.2f): %s\n", ratio, rate_goal, ratio >= rate_goal ? "met" : "missed");
    std::printf("extra CPU %.4f s/s (goal <= %.3f): %s\n", extra_cpu, cpu_goal, extra_cpu <= cpu_goal ? "met" : "missed");
    return 0;
}
