// SPDX-License-Identifier: GPL-3.0-or-later
// What a long log costs the "Logbuch" window:
//
//   log_window_bench [entries, default 100000]
//
// A station file with that many log entries (made here, in a temporary folder), the time
// the window takes to open and show its list against a file with an empty log (3 runs
// each), the time the list takes to answer a search text as typed (station, kHz, a kHz
// range, a month, and back to all), and what the entries add to the memory in use.
// Goals for 100,000 entries: opening at most 0.3 s slower than with an empty log, a
// search answered within 50 ms, at most 50 MB more memory.

#include "log_store.h"
#include "log_window.h"
#include "receiver.h"
#include "silent_prompter.h"
#include "simulated_setup.h"
#include "spread.h"
#include "station_store.h"
#include "virtual_event_loop.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int default_entries = 100'000;
constexpr int most_entries = 1'000'000;
constexpr int runs = 3;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// The heap in use now, in MB: what the allocator has handed out and not got back.
double heap_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Receptions a few minutes apart from December 2026 back, across the bands, some with
// an end, a SINPO and a remark.
std::vector<zorvan::LogEntry> make_log(int count)
{
    std::mt19937 random(34);
    std::uniform_int_distribution<int> khz(2300, 26100);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<zorvan::LogEntry> entries;
    QDateTime begin = QDateTime::fromString(QStringLiteral("2026-12-15T03:00:05Z"), Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        zorvan::LogEntry entry;
        begin = begin.addSecs(-317);
        entry.begin = begin;
        entry.end = kind(random) < 5 ? begin.addSecs(900) : QDateTime();
        entry.frequency_10hz = khz(random) * 100;
        entry.mode = '2';
        entry.bandwidth = '6';
        entry.level = kind(random) * 5;
        entry.peak = *entry.level + 4;
        entry.station = QStringLiteral("Radio %1").arg(i % 5000);
        entry.sinpo = kind(random) < 3 ? QStringLiteral("45444") : QString();
        entry.language = QStringLiteral("G");
        entry.target = QStringLiteral("CEu");
        entry.remark = kind(random) < 2 ? QStringLiteral("Pausenzeichen, dann Nachrichten") : QString();
        entries.push_back(entry);
    }
    return entries;
}

// The window over a station file, with what it needs around it.
struct OpenLog {
    explicit OpenLog(const QString& path)
    {
        if (!stations.open(path))
            std::exit(1);
    }

    zorvan::StationStore stations;
    zorvan::LogStore log{stations};
    zorvan::VirtualEventLoop loop;
    zorvan::SimulatedSetup sim{loop};
    zorvan::Receiver receiver{sim.line, loop};
    SilentDialogs dialogs;
    zorvan::LogWindow window{{log, stations, loop, receiver.control(), dialogs, [] { return zorvan::LogFill{}; },
                              [] { return QDateTime::currentDateTimeUtc(); }}};
};

// The time from the window's making to its list painted.
double open_window(const QString& path)
{
    const auto begun = Clock::now();
    OpenLog open(path);
    open.window.show();
    open.window.repaint();
    QApplication::processEvents();
    return milliseconds(Clock::now() - begun);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : default_entries;
    if (count < 1 || count > most_entries) {
        std::fprintf(stderr, "log_window_bench: entries between 1 and %d\n", most_entries);
        return 2;
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("leer.mdb"));
    const QString full = dir.filePath(QStringLiteral("zorvan.mdb"));
    {
        zorvan::StationStore stations;
        zorvan::StationStore other;
        if (!stations.open(empty) || !other.open(full))
            return 1;
        zorvan::LogStore log(other);
        std::vector<zorvan::LogEntry> entries = make_log(count);
        int skipped = 0;
        if (const zorvan::StoreStatus written = log.append_absent(entries, skipped); !written) {
            std::fprintf(stderr, "%s\n", qPrintable(written.message));
            return 1;
        }
    }

    std::vector<double> empty_opens;
    std::vector<double> full_opens;
    for (int run = 0; run < runs; ++run) {
        empty_opens.push_back(open_window(empty));
        full_opens.push_back(open_window(full));
    }

    const double before_mb = heap_mb();
    OpenLog open(full);
    open.window.show();
    QApplication::processEvents();
    const double grown_mb = heap_mb() - before_mb;
    auto* search = open.window.findChild<QLineEdit*>(QStringLiteral("Suchen"));
    std::vector<double> answers;
    for (int run = 0; run < runs; ++run) {
        for (const char* typed : {"R", "Ra", "Radio 42", "5", "59", "5975", "5900-6200", "2026-1", "2026-12", ""}) {
            const auto begun = Clock::now();
            search->setText(QString::fromUtf8(typed));
            open.window.repaint();
            answers.push_back(milliseconds(Clock::now() - begun));
        }
    }

    const zorvan::bench::Spread empty_spread = zorvan::bench::spread(empty_opens);
    const zorvan::bench::Spread full_spread = zorvan::bench::spread(full_opens);
    const zorvan::bench::Spread answer_spread = zorvan::bench::spread(answers);
    std::printf("log entries:              %d\n", count);
    std::printf("open, empty log:          min %.1f  median %.1f  max %.1f ms\n", empty_spread.min, empty_spread.median,
                empty_spread.max);
    std::printf("open, full log:           min %.1f  median %.1f  max %.1f ms\n", full_spread.min, full_spread.median,
                full_spread.max);
    std::printf("opening slower by:        %.1f ms (medians)   goal <= 300 ms\n", full_spread.median - empty_spread.median);
    std::printf("search answered:          min %.1f  median %.1f  max %.1f ms   goal <= 50 ms\n", answer_spread.min,
                answer_spread.median, answer_spread.max);
    std::printf("memory for the open log:  %.1f MB   goal <= 50 MB\n", grown_mb);
    return 0;
}
