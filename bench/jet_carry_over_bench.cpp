// SPDX-License-Identifier: GPL-3.0-or-later
// What the carry-over of an old station file in Jet format costs:
//
//   jet_carry_over_bench [stations, default 100000]
//
// The test-only Jet writer makes an old zorvan.mdb of that many stations; each run (in a
// process of its own, so that each has its own peak) copies it into a fresh folder, then
// reads it through the console's Jet reader and carries it over into a new station file.
// Printed: the time and the peak memory of each run, and their minimum, median and maximum
// over three runs. Goals: at most 2 s and 100 MB. For the reader's limits, also its time,
// its peak memory and the size of its answer.

#include "jet_carry_over.h"
#include "jet_reader.h"
#include "jet_station_file.h"
#include "spread.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int default_station_count = 100'000;
constexpr int most_stations = 1'000'000;
constexpr int runs = 3;
constexpr auto writer_time = std::chrono::minutes(5);

double peak_memory_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The reader's peak: it is this run's only child.
double reader_peak_mib()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One run, in this process: prints "milliseconds peak-MiB" on success.
int run_once(const QString& old_file)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    if (!QFile::copy(old_file, path))
        return 1;
    const auto begun = Clock::now();
    const zorvan::JetStations old = zorvan::JetReader(QStringLiteral(ZORVAN_JET_READER)).read(path);
    const double read_ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    const zorvan::CarryOver done = zorvan::JetCarryOver::carry_over(path, old);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    if (!old.ok() || !done.status) {
        std::fprintf(stderr, "%s\n", qPrintable(old.ok() ? done.status.message : old.error));
        return 1;
    }
    std::printf("%.1f %.1f %d %.1f %.1f %.1f\n", ms, peak_memory_mib(), done.taken, read_ms, reader_peak_mib(),
                static_cast<double>(zorvan::JetReader::encode(old).size()) / 1e6);
    return 0;
}

void print_spread(const char* what, std::vector<double> values, const char* unit)
{
    const zorvan::bench::Spread s = zorvan::bench::spread(std::move(values));
    std::printf("%-8s min %8.1f  median %8.1f  max %8.1f %s\n", what, s.min, s.median, s.max, unit);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--once")
        return run_once(QString::fromLocal8Bit(argv[2]));
    const int stations = argc > 1 ? std::atoi(argv[1]) : default_station_count;
    if (stations < 1 || stations > most_stations) {
        std::fprintf(stderr, "jet_carry_over_bench: stations between 1 and %d\n", most_stations);
        return 2;
    }
    const QTemporaryDir dir;
    const QString old_file = dir.filePath(QStringLiteral("old.mdb"));
    QProcess writer;
    writer.start(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), QStringLiteral("--stations"),
                                             QString::number(stations), old_file});
    if (!writer.waitForFinished(std::chrono::duration_cast<std::chrono::milliseconds>(writer_time).count())
        || writer.exitCode() != 0) {
        std::fprintf(stderr, "jet_carry_over_bench: the Jet writer failed: %s\n", writer.readAllStandardError().constData());
        return 1;
    }
    std::printf("%d stations, old file %.1f MB\n", stations, static_cast<double>(QFile(old_file).size()) / 1e6);
    std::vector<double> times;
    std::vector<double> peaks;
    for (int run = 0; run < runs; ++run) {
        QProcess once;
        once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        once.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once"), old_file});
        once.waitForFinished(-1);
        const QList<QByteArray> figures = once.readAllStandardOutput().trimmed().split(' ');
        if (once.exitCode() != 0 || figures.size() != 6 || figures[2].toInt() != stations) {
            std::fprintf(stderr, "jet_carry_over_bench: run %d failed\n", run + 1);
            return 1;
        }
        times.push_back(figures[0].toDouble());
        peaks.push_back(figures[1].toDouble());
        std::printf("run %d: %8.1f ms  peak %6.1f MB  (reader: %8.1f ms, peak %6.1f MB, answer %6.1f MB)\n", run + 1,
                    times.back(), peaks.back(), figures[3].toDouble(), figures[4].toDouble(), figures[5].toDouble());
    }
    print_spread("time", times, "ms  (goal <= 2000 ms)");
    print_spread("peak", peaks, "MB  (goal <= 100 MB)");
    return 0;
}
