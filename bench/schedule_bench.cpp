// SPDX-License-Identifier: GPL-3.0-or-later
// What a season's broadcast schedule costs:
//
//   schedule_bench [rows, default 10000]
//
// A schedule file of that many rows (made here, in Windows-1252 with CRLF, in a
// temporary folder beside a station file), the time to import it (read, check, write
// into the station file in one transaction, order for the lookup; median of 5), and the
// time the lookup takes after a status frame: from the frame's notification to the
// display's tooltip, over the simulated receiver tuned to random frequencies (median and
// worst). Goals: import under 1 s, lookup under 1 ms, for 10,000 rows.

#include "receiver.h"
#include "schedule_import.h"
#include "schedule_watch.h"
#include "simulated_setup.h"
#include "station_store.h"
#include "virtual_event_loop.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int default_rows = 10'000;
constexpr int most_rows = 1'000'000;
constexpr int import_runs = 5;
constexpr int frame_count = 500;
constexpr int lowest_khz = 2'300;
constexpr int highest_khz = 26'100;

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Broadcasts of one to three hours on the 5 kHz raster across the bands, some on
// weekdays or with a date range, names with the code page's own letters.
QByteArray make_schedule(int rows, std::mt19937& random)
{
    std::uniform_int_distribution<int> channel(lowest_khz / 5, highest_khz / 5);
    std::uniform_int_distribution<int> hour(0, 23);
    std::uniform_int_distribution<int> length(1, 3);
    std::uniform_int_distribution<int> kind(0, 9);
    QByteArray text = "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";
    for (int row = 0; row < rows; ++row) {
        const int start = hour(random);
        const int stop = (start + length(random)) % 24;
        const int k = kind(random);
        const char* days = k == 0 ? "Mo-Fr" : k == 1 ? "Sa,Su" : k == 2 ? "1245" : k == 3 ? "irr" : "";
        const char* dates = k == 4 ? "2510;2903" : ";";
        text += QByteArray::number(channel(random) * 5) + ';' + QByteArray::number(start * 100).rightJustified(4, '0')
                + '-' + QByteArray::number(stop * 100).rightJustified(4, '0') + ';' + days + ";D;R\xe1" "dio "
                + QByteArray::number(row) + ";G;Eu;Nauen;1;" + dates + "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : default_rows;
    if (rows < 1 || rows > most_rows) {
        std::fprintf(stderr, "schedule_bench: rows between 1 and %d\n", most_rows);
        return 2;
    }
    QTemporaryDir dir;
    std::mt19937 random(15);
    const QString sked = dir.filePath(QStringLiteral("sked-B25.csv"));
    const QString db = dir.filePath(QStringLiteral("zorvan.mdb"));
    {
        QFile file(sked);
        if (!file.open(QIODevice::WriteOnly) || file.write(make_schedule(rows, random)) < 0)
            return 1;
        zorvan::StationStore store;
        if (!store.open(db))
            return 1;
    }

    zorvan::ScheduleTable table;
    std::vector<double> imports;
    for (int run = 0; run < import_runs; ++run) {
        const auto begun = Clock::now();
        const zorvan::StoreStatus imported = zorvan::import_schedule(sked, zorvan::ScheduleStore(db), table);
        imports.push_back(milliseconds(Clock::now() - begun));
        if (!imported) {
            std::fprintf(stderr, "%s\n", qPrintable(imported.message));
            return 1;
        }
    }

    zorvan::VirtualEventLoop loop;
    zorvan::SimulatedSetup sim(loop);
    zorvan::Receiver receiver(sim.line, loop);
    QLabel display;
    Clock::time_point frame_in;
    std::vector<double> lookups;
    // Connected around the watch's own slot: the span between is its lookup alone.
    QObject::connect(&receiver.link(), &zorvan::ReceiverLink::status_decoded, [&] { frame_in = Clock::now(); });
    const qint64 evening = QDateTime::fromString(QStringLiteral("2026-12-14T18:30:00Z"), Qt::ISODate).toMSecsSinceEpoch();
    zorvan::ScheduleWatch watch(table, receiver.link(), display, loop, [&] { return evening + loop.now() / 1ms; });
    QObject::connect(&receiver.link(), &zorvan::ReceiverLink::status_decoded,
                     [&] { lookups.push_back(milliseconds(Clock::now() - frame_in)); });
    receiver.control().switch_port();
    std::uniform_int_distribution<int> channel(lowest_khz / 5, highest_khz / 5);
    std::size_t shown = 0;
    while (lookups.size() < static_cast<std::size_t>(frame_count)) {
        const std::size_t before = lookups.size();
        receiver.control().tune(QString::number(channel(random) * 5));
        for (int ms = 0; ms < 5'000 && lookups.size() == before; ++ms)
            loop.advance(1ms);
        if (lookups.size() == before) {
            std::fprintf(stderr, "schedule_bench: the simulated receiver did not answer\n");
            return 1;
        }
        shown += display.toolTip().isEmpty() ? 0 : 1;
    }

    std::printf("schedule rows:            %d (%d kept)\n", rows, static_cast<int>(table.size()));
    std::printf("import (median of %d):     %.1f ms   goal < 1000 ms\n", import_runs, median(imports));
    const auto worst = std::max_element(lookups.begin(), lookups.end());
    std::printf("lookup after a frame:     median %.3f ms, 99th percentile %.3f ms over %d frames   goal < 1 ms\n",
                median(lookups), percentile(lookups, 0.99), frame_count);
    std::printf("                          worst %.3f ms (frame %d)\n", *worst,
                static_cast<int>(worst - lookups.begin()) + 1);
    std::printf("frames with a broadcast:  %zu\n", shown);
    return 0;
}
