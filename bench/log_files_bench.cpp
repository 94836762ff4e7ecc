// SPDX-License-Identifier: GPL-3.0-or-later
// What the log's files cost:
//
//   log_files_bench [entries, default 100000]
//
// A log of that many entries (made here: a station name with umlauts on every third, a
// remark of two lines on every other), the time to make its ADIF file and its CSV and to
// read that CSV back (min/median/max of 3 runs each). Goal: the ADIF export of 100,000
// entries under 1 s.

#include "adif_export.h"
#include "log_csv.h"
#include "spread.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int default_entries = 100'000;
constexpr int most_entries = 10'000'000;
constexpr int runs = 3;

std::vector<zorvan::LogEntry> made_log(int count)
{
    const QDateTime first = zorvan::utc_of_text(QStringLiteral("2026-01-01T00:00:00Z"));
    std::vector<zorvan::LogEntry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        zorvan::LogEntry& entry = entries[static_cast<std::size_t>(i)];
        entry.begin = first.addSecs(i * 600LL);
        entry.end = entry.begin.addSecs(900);
        entry.frequency_10hz = 100'000 + (i * 37) % 2'500'000;
        entry.mode = static_cast<char>('1' + i % 8);
        entry.bandwidth = static_cast<char>('1' + i % 8);
        entry.level = i % 80;
        entry.peak = i % 80 + 6;
        entry.station = i % 3 == 0 ? QStringLiteral("Radio Österreich International %1").arg(i)
                                   : QStringLiteral("Radio Station %1").arg(i);
        entry.sinpo = QStringLiteral("45444");
        entry.language = QStringLiteral("G");
        entry.target = QStringLiteral("CEu");
        entry.itu = QStringLiteral("AUT");
        if (i % 2 == 0)
            entry.remark = QStringLiteral("Pausenzeichen; dann Nachrichten\nzweite Zeile %1").arg(i);
    }
    return entries;
}

zorvan::bench::Spread timed(const std::function<void()>& work)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return zorvan::bench::spread(seconds);
}

void print(const char* what, const zorvan::bench::Spread& s)
{
    std::printf("%-22s min %.3f s, median %.3f s, max %.3f s\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : default_entries;
    if (count < 1 || count > most_entries) {
        std::fprintf(stderr, "usage: log_files_bench [entries, 1 … %d]\n", most_entries);
        return 2;
    }
    const std::vector<zorvan::LogEntry> entries = made_log(count);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qsizetype adif_bytes = 0;
    qsizetype csv_bytes = 0;
    std::size_t read_back = 0;
    print("ADIF export", timed([&] { adif_bytes = zorvan::adif_file(entries, QStringLiteral("bench"), now).bytes.size(); }));
    const QByteArray csv = zorvan::log_csv(entries);
    print("CSV export", timed([&] { csv_bytes = zorvan::log_csv(entries).size(); }));
    print("CSV import", timed([&] { read_back = zorvan::read_log_csv(csv).entries.size(); }));
    std::printf("%d entries: ADIF %lld bytes, CSV %lld bytes, %zu read back\n", count, static_cast<long long>(adif_bytes),
                static_cast<long long>(csv_bytes), read_back);
    return read_back == entries.size() ? 0 : 1;
}
