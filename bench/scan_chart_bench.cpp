// SPDX-License-Identifier: GPL-3.0-or-later
// What the "Bandbelegung" chart costs while a scan runs: 10,000 channels, each read once,
// then a second pass in which every new reading moves the current channel and the whole
// chart is drawn into an 800 × 300 image, as the window draws it after each channel.
// Prints the mean wall time of a drawing in each run and the CPU time of the slowest,
// min/median/max over 3 runs, and what one drawing from scratch costs (after new channels
// or a resize).
//
// Usage: scan_chart_bench [READINGS_PER_RUN]   (2000 by default)
//
// Needs a display (xvfb-run, or -platform offscreen).

#include "scan_chart.h"
#include "spread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int channels = 10'000;
constexpr int runs = 3;
constexpr double goal_ms = 2.0;
const QSize picture_size{800, 300};

// A plausible band: noise with a carrier now and then, some of them busy.
zorvan::ScanReading reading(int index, int pass)
{
    zorvan::ScanReading r;
    r.index = index;
    r.pass = pass;
    r.frequency_hz = 3'000'000 + index * 1000LL;
    r.level = index % 97 == 0 ? 45.0 + (index + pass * 13) % 50 : 5.0 + (index * 7 + pass) % 12;
    r.busy = r.level >= 40.0;
    return r;
}

struct Run {
    double mean_ms = 0.0;
    double slowest_ms = 0.0; // in CPU time of this thread: a wall clock counts the other programs' turns too
};

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One reading, the current channel moved on, one drawing; over readings channels from first.
Run run(zorvan::ScanChart& chart, QImage& image, int first, int readings)
{
    Run result;
    QElapsedTimer wall;
    double total_ms = 0.0;
    for (int k = 0; k < readings; ++k) {
        const int index = (first + k) % channels;
        wall.start();
        const double cpu_start = thread_cpu_ms();
        chart.show_reading(reading(index, 2));
        chart.set_current(index);
        chart.render(&image);
        result.slowest_ms = std::max(result.slowest_ms, thread_cpu_ms() - cpu_start);
        total_ms += static_cast<double>(wall.nsecsElapsed()) / 1e6;
    }
    result.mean_ms = total_ms / readings;
    return result;
}

double whole_drawing_ms(zorvan::ScanChart& chart, QImage& image, const std::vector<qint64>& frequencies)
{
    chart.set_channels(frequencies);
    for (int index = 0; index < channels; ++index)
        chart.show_reading(reading(index, 1));
    QElapsedTimer wall;
    wall.start();
    chart.render(&image);
    return static_cast<double>(wall.nsecsElapsed()) / 1e6;
}

using zorvan::bench::Spread;

Spread spread_of(const std::array<double, runs>& values)
{
    return zorvan::bench::spread({values.begin(), values.end()});
}

void print_spread(const char* what, const Spread& spread)
{
    std::printf("%-36s min %7.3f ms  median %7.3f ms  max %7.3f ms\n", what, spread.min, spread.median, spread.max);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    std::vector<qint64> frequencies(channels);
    for (int index = 0; index < channels; ++index)
        frequencies[static_cast<std::size_t>(index)] = reading(index, 1).frequency_hz;
    zorvan::ScanChart chart;
    chart.resize(picture_size);
    chart.set_threshold(40.0);
    QImage image(picture_size, QImage::Format_ARGB32_Premultiplied);

    std::array<double, runs> whole{};
    std::array<double, runs> mean{};
    std::array<double, runs> slowest{};
    for (int r = 0; r < runs; ++r) {
        whole[static_cast<std::size_t>(r)] = whole_drawing_ms(chart, image, frequencies);
        const Run measured = run(chart, image, r * readings, readings);
        mean[static_cast<std::size_t>(r)] = measured.mean_ms;
        slowest[static_cast<std::size_t>(r)] = measured.slowest_ms;
    }

    std::printf("%d channels, %d × %d pixels, %d readings a run, %d runs\n", channels, picture_size.width(),
                picture_size.height(), readings, runs);
    const Spread after_reading = spread_of(mean);
    print_spread("drawing after a reading, mean", after_reading);
    print_spread("drawing after a reading, slowest CPU", spread_of(slowest));
    print_spread("drawing from scratch", spread_of(whole));
    std::printf("goal: drawing after each channel < %.1f ms (median of the means): %s\n", goal_ms,
                after_reading.median < goal_ms ? "met" : "MISSED");
    return 0;
}
