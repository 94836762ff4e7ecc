// SPDX-License-Identifier: GPL-3.0-or-later
// What the level plot and the level log cost: the simulated receiver at the full poll
// rate in real time, first alone, then with the plot window shown at its 60-minute span
// and every reading logged to a file. Prints the CPU this process spends per wall second
// and the level readings per second of each run, the memory an hour of readings adds,
// and what one drawing of the chart over a full hour, and its min/max reduction alone,
// cost at each span.
//
// Usage: level_plot_bench [SECONDS]   (60 by default)
//
// Needs a display for the window (xvfb-run, or -platform offscreen).

#include "file_chooser.h"
#include "level_history.h"
#include "level_log.h"
#include "level_plot_window.h"
#include "level_recorder.h"
#include "poll_rate_span.h"
#include "qt_event_loop.h"
#include "receiver.h"
#include "silent_prompter.h"
#include "simulated_setup.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

using zorvan::bench::measure;
using zorvan::bench::run_for;
using zorvan::bench::Span;

namespace {

// The resident set in KiB, from /proc.
long resident_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// A station fading over five minutes with a few dB of flutter on top.
double fading(int k)
{
    constexpr double readings_per_fade = 30.0 * 300;
    return 40 + 30 * std::sin(2 * std::numbers::pi * k / readings_per_fade) + k % 5;
}

// An hour of readings at 30 a second, ending now.
void fill_hour(zorvan::LevelHistory& history)
{
    constexpr int readings = 3600 * 30;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - readings * 33LL;
    for (int k = 0; k < readings; ++k)
        history.add({start + k * 33LL, static_cast<float>(fading(k)), 945000 + (k / 30000), '1', '6'});
}

// Milliseconds one drawing of a 700 × 300 chart over a full hour of readings takes.
double draw_ms(const zorvan::LevelHistory& history, std::chrono::minutes span)
{
    constexpr int draws = 50;
    zorvan::LevelChart chart(history, [] { return QDateTime::currentMSecsSinceEpoch(); });
    chart.resize(700, 300);
    chart.set_span(span);
    QImage image(chart.size(), QImage::Format_RGB32);
    QElapsedTimer wall;
    wall.start();
    for (int k = 0; k < draws; ++k)
        chart.render(&image);
    return static_cast<double>(wall.nsecsElapsed()) / 1e6 / draws;
}

// Microseconds one reduction of a full hour to 700 columns takes.
double reduce_us(const zorvan::LevelHistory& history, std::chrono::minutes span)
{
    constexpr int reductions = 200;
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    const qint64 start = end - std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    QElapsedTimer wall;
    wall.start();
    std::size_t filled = 0;
    for (int k = 0; k < reductions; ++k)
        filled += history.columns(start, end, 700).size();
    return filled == 0 ? 0.0 : static_cast<double>(wall.nsecsElapsed()) / 1e3 / reductions;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    zorvan::QtEventLoop loop;
    zorvan::SimulatedSetup sim(loop);
    sim.receiver.set_drifting(true);
    zorvan::Receiver receiver(sim.line, loop);
    receiver.control().switch_port();
    run_for(3000);
    if (!receiver.link().last_frame()) {
        std::fprintf(stderr, "level_plot_bench: the receiver never answered\n");
        return 1;
    }
    const Span alone = measure(receiver.link(), seconds, [] {});

    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("pegel.csv"));
    const auto utc_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    zorvan::LevelHistory history;
    zorvan::LevelLog log(log_path);
    zorvan::LevelRecorder recorder(receiver.link(), history, utc_now);
    recorder.set_log(&log);
    SilentDialogs prompter;
    zorvan::DialogFileChooser files(nullptr);
    zorvan::LevelPlotWindow plot(history, utc_now, loop, prompter, files);
    plot.findChild<QComboBox*>(QStringLiteral("Zeitraum"))->setCurrentIndex(2);
    plot.show();
    const Span watched = measure(receiver.link(), seconds, [] {});
    log.flush();

    std::printf("%d s each, simulated receiver at the full poll rate\n", seconds);
    std::printf("CPU per wall second    %8.4f with plot (60 min) and log, %8.4f without\n", watched.cpu_per_second,
                alone.cpu_per_second);
    std::printf("level readings/s       %8.2f with plot and log, %8.2f without (%+.2f %%)\n",
                watched.readings_per_second, alone.readings_per_second,
                100.0 * (watched.readings_per_second - alone.readings_per_second) / alone.readings_per_second);
    std::printf("log file               %8lld bytes, %zu readings held\n", static_cast<long long>(QFile(log_path).size()),
                history.size());
    const long before = resident_kib();
    auto hour = std::make_unique<zorvan::LevelHistory>();
    fill_hour(*hour);
    std::printf("an hour of readings    %8.2f MB resident (ring of %zu readings)\n", (resident_kib() - before) / 1024.0,
                zorvan::LevelHistory::hour_capacity);
    std::printf("one drawing, full hour %8.3f ms at 1 min, %8.3f ms at 10 min, %8.3f ms at 60 min\n",
                draw_ms(*hour, std::chrono::minutes(1)), draw_ms(*hour, std::chrono::minutes(10)),
                draw_ms(*hour, std::chrono::minutes(60)));
    std::printf("min/max of 700 columns %8.1f us at 1 min, %8.1f us at 10 min, %8.1f us at 60 min\n",
                reduce_us(*hour, std::chrono::minutes(1)), reduce_us(*hour, std::chrono::minutes(10)),
                reduce_us(*hour, std::chrono::minutes(60)));
    return 0;
}
