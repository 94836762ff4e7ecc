// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fill.h"

#include "level_history.h"
#include "link/link_rig.h"
#include "schedule_entry.h"
#include "schedule_table.h"
#include "station_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

using namespace std::chrono_literals;

// 15 December 2026, 03:00:05.250 UTC: a Tuesday in the winter season.
constexpr qint64 now_ms = 1'797'303'605'250;

ScheduleEntry broadcast(const char* khz, const char* station)
{
    QString why;
    // A schedule row on the air all day from ITU AUT, in language G to target CEu. If the row is
    // refused, the reason is printed and an empty entry is returned so the loop can go on.
    auto entry = schedule_entry({QString::fromLatin1(khz), QStringLiteral("0000-2400"), QString(), QStringLiteral("AUT"),
                                 QString::fromLatin1(station), QStringLiteral("G"), QStringLiteral("CEu"), QString(),
                                 QStringLiteral("1"), QString(), QString()},
                                why);
    EXPECT_TRUE(entry) << why.toStdString();
    return entry.value_or(ScheduleEntry{});
}

// Each test gets a fresh temporary directory holding the station store, two listed stations and a
// schedule with 5975 and 7310 kHz.
struct LogFillTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(stations.open(dir.filePath(QStringLiteral("zorvan.mdb"))).ok);
        ASSERT_TRUE(stations.append({{QStringLiteral("Radio Nordwelle"), 5975.0, QStringLiteral("2"), QStringLiteral("6")},
                                     {QStringLiteral("Kurzwelle Alpenland"), 6155.0, QStringLiteral("2"), QStringLiteral("6")}})
                        .ok);
        // Makes Radio Nordwelle the list's current station, which the fill consults.
        stations.move_first();
        schedule.assign({broadcast("5975", "Radio Schedule 5975"), broadcast("7310", "Radio Winter")});
    }

    // Tunes the simulated receiver, opens the line and runs until its frame has arrived.
    void receive(double khz, int level_n)
    {
        rig.receiver.set_frequency_khz(khz);
        rig.receiver.set_mode(u'2');
        rig.receiver.set_bandwidth(u'6');
        rig.receiver.set_level(level_n);
        rig.open_and_raise_cts();
        // The fill reads the link's last frame and last level, so it may run only after both have
        // arrived.
        ASSERT_TRUE(rig.run_until([&] { return rig.link.last_frame() && rig.link.last_level(); }));
    }

    // The clock always returns now_ms, so begin and the ten-second window for the peak are fixed.
    LogFill fill() { return fill_log_entry({rig.link, levels, stations, schedule, [] { return now_ms; }}); }

    // Members are destroyed in reverse order, so the directory outlives the station store that
    // keeps its file in it.
    QTemporaryDir dir;
    StationStore stations;
    ScheduleTable schedule;
    LevelHistory levels;
    LinkRig rig;
};

TEST_F(LogFillTest, TheStationComesFromTheListThenTheScheduleElseStaysEmpty)
{
    struct Case {
        double khz;
        const char* station;
        const char* language;
    };
    // The list's current station is Radio Nordwelle on 5975 kHz.
    for (const Case& c : {Case{5975.0, "Radio Nordwelle", "G"}, Case{7310.0, "Radio Winter", "G"},
                          Case{7310.5, "Radio Winter", "G"}, Case{9450.0, "", ""}, Case{7312.0, "", ""}}) {
        receive(c.khz, 20);
        const LogFill filled = fill();
        EXPECT_TRUE(filled.missing.isEmpty()) << c.khz;
        // The frequency is kHz times 100 in 10 Hz steps: 7310.5 gives 731050.
        EXPECT_EQ(filled.entry.frequency_10hz, qRound(c.khz * 100)) << c.khz;
        EXPECT_EQ(filled.entry.station, QString::fromLatin1(c.station)) << c.khz;
        EXPECT_EQ(filled.entry.language, QString::fromLatin1(c.language)) << c.khz;
        EXPECT_EQ(filled.entry.itu, *c.language ? QStringLiteral("AUT") : QString()) << c.khz;
        EXPECT_EQ(filled.entry.target, *c.language ? QStringLiteral("CEu") : QString()) << c.khz;
        // Closing the port between cases makes each receive start from a freshly opened line.
        rig.control.switch_port();
        ASSERT_TRUE(rig.run_until([&] { return !rig.link.is_open(); }));
    }
}

TEST_F(LogFillTest, TheReceiverFieldsAndTheStrongestLevelOfTheLastTenSeconds)
{
    receive(5975.0, 15);
    // Levels at 12, 9 and 1 s before now: only the last two fall within ten seconds, so the peak
    // is 44.
    for (const auto& [ago, level] : {std::pair{12'000, 58.0F}, std::pair{9'000, 44.0F}, std::pair{1'000, 36.0F}})
        levels.add({now_ms - ago, level, 597500, '2', '6'});
    const LogFill filled = fill();
    // Begin is now_ms cut to the whole second, dropping the .250.
    EXPECT_EQ(utc_text(filled.entry.begin), QStringLiteral("2026-12-15T03:00:05Z"));
    EXPECT_EQ(filled.entry.mode, '2');
    EXPECT_EQ(filled.entry.bandwidth, '6');
    EXPECT_EQ(filled.entry.level, 30);
    EXPECT_EQ(filled.entry.peak, 44) << "58 dBµV came 12 s ago";
    // Id 0: the entry is not yet stored.
    EXPECT_EQ(filled.entry.id, 0);
}

TEST_F(LogFillTest, WithThePortClosedOrNoFrameYetOnlyTheTimeIsFilledAndTheEntrySaysWhy)
{
    // Before the port is ever opened, only begin is filled, and missing names the closed port.
    LogFill filled = fill();
    EXPECT_EQ(utc_text(filled.entry.begin), QStringLiteral("2026-12-15T03:00:05Z"));
    EXPECT_EQ(filled.entry.frequency_10hz, -1);
    EXPECT_FALSE(filled.entry.level);
    EXPECT_TRUE(filled.entry.station.isEmpty());
    EXPECT_TRUE(filled.missing.contains(QStringLiteral("Schnittstelle geschlossen"))) << filled.missing.toStdString();

    receive(5975.0, 15);
    rig.control.switch_port();
    ASSERT_TRUE(rig.run_until([&] { return !rig.link.is_open(); }));
    filled = fill();
    EXPECT_EQ(filled.entry.frequency_10hz, -1) << "an entry takes nothing of a closed line";
    EXPECT_FALSE(filled.missing.isEmpty());

    // A receiver that never sends a status frame: the port is open, but no frame has arrived after
    // 100 ms.
    LinkRig silent;
    silent.receiver.set_silent(true);
    silent.open_and_raise_cts();
    silent.loop.advance(100ms);
    filled = fill_log_entry({silent.link, levels, stations, schedule, [] { return now_ms; }});
    EXPECT_EQ(filled.entry.frequency_10hz, -1);
    EXPECT_TRUE(filled.missing.contains(QStringLiteral("Statusmeldung"))) << filled.missing.toStdString();
}

} // namespace
} // namespace zorvan
