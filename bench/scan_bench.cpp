// SPDX-License-Identifier: GPL-3.0-or-later
// How fast a scan steps, against what the line allows, and what scanning costs the
// console beside polling alone.
//
//   scan_bench [seconds per span, default 10]
//
// Three runs, each against a fresh zorvan-sim serving a band of carriers on a
// pseudo-terminal, the console's link over QSerialPort at 10 ms pacing. Each run polls
// for one span, then scans a frequency range ("nur messen", minimum dwell) for a span
// of the same length. Channels per second are taken from the first to the last channel
// judged in the span. A pseudo-terminal passes characters at once, so the simulator's
// reply latency stands in for the line time of a level request and its reply at 2400
// baud, as in the poll-cycle benchmarks; the same latency then comes before each status
// frame. CPU is this process's alone (getrusage), in seconds per wall second.

#include "poll_rate_span.h"
#include "qt_event_loop.h"
#include "qt_serial_port.h"
#include "receiver.h"
#include "scan.h"
#include "simulator_process.h"
#include "spread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::duration;
using std::chrono::milliseconds;

constexpr auto pacing = 10ms;
constexpr int baud = 2400;
const QString line_settings = QStringLiteral("2400,e,7,2");
// The simulator's turnaround plus the line time of "e" and its three-character reply.
constexpr auto turnaround = 5ms;
constexpr int characters_per_reading = 4;
constexpr int runs = 3;
constexpr int readings_before_spans = 20;
constexpr auto start_limit = 10s;
constexpr double ratio_goal = 0.95;
constexpr double cpu_goal = 0.003;
constexpr char band_text[] = "7010;60;2\n7100;45;5\n7250;70;10\n7400;30;4\n";

milliseconds reply_latency()
{
    const duration<double, std::milli> character(1000.0 * 11 / baud);
    return turnaround + std::chrono::floor<milliseconds>(characters_per_reading * character);
}

// One channel's step as the line and the link allow it: the command's characters, one a
// tick; the reply latency before its status frame; the half-second pause; two readings.
struct Bound {
    double seconds_per_channel = 0;
    QString formula;
};

Bound step_bound()
{
    const qsizetype command = zorvan::frequency_command(QStringLiteral("7000,00")).size();
    const milliseconds latency = reply_latency();
    const milliseconds pause = zorvan::ReceiverLink::status_pause;
    const auto step = command * pacing + latency + pause + 2 * (pacing + latency);
    const double seconds = duration<double>(step).count();
    return {seconds, QStringLiteral("%1 chars × %2 ms pacing + %3 ms latency before the frame + %4 ms pause"
                                    " + 2 × (%2 ms pacing + %3 ms latency) = %5 ms a channel")
                         .arg(command).arg(pacing.count()).arg(latency.count()).arg(pause.count())
                         .arg(duration<double, std::milli>(step).count(), 0, 'f', 1)};
}

struct RunResult {
    double channels_per_second = 0;
    double polling_cpu = 0;
    double scanning_cpu = 0;
};

std::vector<zorvan::ScanChannel> range_channels()
{
    std::vector<zorvan::ScanChannel> channels(100);
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i].frequency_hz = 7'000'000 + static_cast<qint64>(i) * 5'000;
    return channels;
}

std::optional<RunResult> run_once(const QString& band, int seconds)
{
    // Declared first, so it stops after the console's port has closed.
    zorvan::bench::SimulatorProcess simulator;
    const QString device = simulator.start(
        {QStringLiteral("--band"), band, QStringLiteral("--latency"), QString::number(reply_latency().count())},
        "scan_bench");
    if (device.isEmpty())
        return std::nullopt;
    zorvan::QtEventLoop loop;
    zorvan::QtSerialPort port;
    port.set_device_path(device);
    port.set_settings(line_settings);
    zorvan::Receiver receiver{port, loop};
    receiver.control().set_send_interval(pacing);
    receiver.control().switch_port();
    if (!zorvan::bench::wait_for_readings(receiver.link(), readings_before_spans, start_limit)) {
        std::fprintf(stderr, "scan_bench: the poll cycle over %s did not start\n", qPrintable(device));
        return std::nullopt;
    }

    RunResult result;
    result.polling_cpu = zorvan::bench::measure(receiver.link(), seconds, [] {}).cpu_per_second;

    zorvan::Scan scan(receiver.link(), receiver.control(), [] { return QDateTime::currentDateTimeUtc(); });
    std::vector<std::chrono::nanoseconds> judged;
    QObject::connect(&scan, &zorvan::Scan::reading, [&] { judged.push_back(loop.now()); });
    zorvan::ScanSettings settings;
    settings.on_signal = zorvan::ScanAction::Measure;
    settings.passes = 0;
    settings.dwell = zorvan::Scan::minimum_dwell(baud, pacing);
    result.scanning_cpu = zorvan::bench::measure(receiver.link(), seconds, [&] {
                              scan.start(range_channels(), settings);
                          }).cpu_per_second;
    scan.stop();
    if (judged.size() < 2) {
        std::fprintf(stderr, "scan_bench: the scan judged %zu channels\n", judged.size());
        return std::nullopt;
    }
    result.channels_per_second = static_cast<double>(judged.size() - 1) / duration<double>(judged.back() - judged.front()).count();
    std::printf("run: %zu channels, %.3f channels/s; CPU s/s polling %.5f, scanning %.5f\n", judged.size(),
                result.channels_per_second, result.polling_cpu, result.scanning_cpu);
    return result;
}

void print_spread(const char* name, const std::vector<double>& values, const char* unit)
{
    const zorvan::bench::Spread s = zorvan::bench::spread(values);
    std::printf("%-28s min %.5f  median %.5f  max %.5f %s\n", name, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds < 2 || seconds > 3600) {
        std::fprintf(stderr, "usage: %s [seconds per span, 2..3600, default 10]\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const QString band = dir.filePath(QStringLiteral("band.csv"));
    QFile file(band);
    if (!file.open(QIODevice::WriteOnly) || file.write(band_text) < 0)
        return 1;
    file.close();

    const Bound bound = step_bound();
    std::vector<double> rates;
    std::vector<double> ratios;
    std::vector<double> polling;
    std::vector<double> scanning;
    std::vector<double> extra;
    for (int run = 0; run < runs; ++run) {
        const auto result = run_once(band, seconds);
        if (!result)
            return 1;
        rates.push_back(result->channels_per_second);
        ratios.push_back(result->channels_per_second * bound.seconds_per_channel);
        polling.push_back(result->polling_cpu);
        scanning.push_back(result->scanning_cpu);
        extra.push_back(result->scanning_cpu - result->polling_cpu);
    }
    std::printf("\nbound                        %.3f channels/s = 1 / (%s)\n", 1.0 / bound.seconds_per_channel,
                qPrintable(bound.formula));
    print_spread("channels/s", rates, "");
    print_spread("ratio to the bound", ratios, "(goal >= 0.95)");
    print_spread("CPU s/s polling", polling, "");
    print_spread("CPU s/s scanning", scanning, "");
    print_spread("CPU s/s scanning - polling", extra, "(goal <= 0.003)");
    const bool met = zorvan::bench::spread(ratios).median >= ratio_goal && zorvan::bench::spread(extra).median <= cpu_goal;
    std::printf("goals (medians)              %s\n", met ? "met" : "NOT met");
    return 0;
}
