// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_lists.h"

#include "schedule_file.h"
#include "schedule_table.h"
#include "station_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

// Flattens one ScanChannel into a value that compares with == and prints through PrintTo, so
// EXPECT_EQ can compare whole channel lists and show the mismatch readably.
struct Heard {
    qint64 hz;
    bool station;
    QString mode;
    QString bandwidth;
    QString name;
    friend bool operator==(const Heard&, const Heard&) = default;
    friend void PrintTo(const Heard& h, std::ostream* out)
    {
        *out << h.hz << " " << h.station << " " << h.mode.toStdString() << h.bandwidth.toStdString() << " "
             << h.name.toStdString();
    }
};

// Copies each channel's frequency, station flag, mode, bandwidth and name, keeping the order of
// the list, since the tests check order as well as content.
std::vector<Heard> heard(const std::vector<ScanChannel>& channels)
{
    std::vector<Heard> all;
    for (const ScanChannel& c : channels)
        all.push_back({c.frequency_hz, c.station, c.mode, c.bandwidth, c.name});
    return all;
}

TEST(ScanListsTest, StationsComeInTheGridsOrderWithTheirOwnModeAndBandwidth)
{
    QTemporaryDir dir;
    StationStore store;
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("zorvan.mdb"))).ok);
    // Frequencies go in as kHz and come out as Hz: 9450.0 gives 9'450'000 and 6005.01 gives
    // 6'005'010. "Ohne" has no frequency and so gets no channel.
    ASSERT_TRUE(store.append({{QStringLiteral("Nauen"), 9450.0, QStringLiteral("2"), QStringLiteral("6")},
                              {QStringLiteral("Ohne"), std::nullopt, QStringLiteral("1"), QStringLiteral("5")},
                              {QStringLiteral("Bake"), 4625.5, QStringLiteral("4"), QStringLiteral("3")},
                              {QStringLiteral("Kall"), 6005.01, QStringLiteral("3"), QStringLiteral("7")}})
                    .ok);
    // The channels follow the store's current order and skip the entry without a frequency; each
    // channel keeps that station's own mode and bandwidth strings.
    EXPECT_EQ(heard(station_channels(store)),
              (std::vector<Heard>{{9'450'000, true, "2", "6", "Nauen"},
                                  {4'625'500, true, "4", "3", "Bake"},
                                  {6'005'010, true, "3", "7", "Kall"}}));
    // After sorting by QRG descending, the same three channels come back as 9450, 6005.01, 4625.5
    // kHz, showing that station_channels reads the sorted order.
    ASSERT_TRUE(store.sort(QStringLiteral("QRG DESC")).ok);
    EXPECT_EQ(heard(station_channels(store)),
              (std::vector<Heard>{{9'450'000, true, "2", "6", "Nauen"},
                                  {6'005'010, true, "3", "7", "Kall"},
                                  {4'625'500, true, "4", "3", "Bake"}}));
}

TEST(ScanListsTest, AChannelIsNamedAfterTheFirstNamedStationAtItsFrequency)
{
    QTemporaryDir dir;
    StationStore store;
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("zorvan.mdb"))).ok);
    // At 9450 kHz an unnamed entry comes first, then "Nauen", then "Nauen Ost", so the expected
    // name shows that blanks are passed over and the first named entry in append order wins.
    ASSERT_TRUE(store.append({{QStringLiteral("Kall"), 6005.01, QStringLiteral("3"), QStringLiteral("7")},
                              {QString(), 9450.0, QStringLiteral("2"), QStringLiteral("6")},
                              {QStringLiteral("Nauen"), 9450.0, QStringLiteral("2"), QStringLiteral("6")},
                              {QStringLiteral("Nauen Ost"), 9450.0, QStringLiteral("2"), QStringLiteral("6")},
                              {QStringLiteral("Fern"), 11'955.0, QStringLiteral("2"), QStringLiteral("6")}})
                    .ok);
    // The grid's order does not matter: the file's does.
    ASSERT_TRUE(store.sort(QStringLiteral("Station DESC")).ok);
    // Only the frequencies are filled in; the names must come from the store.
    std::vector<ScanChannel> channels;
    for (const qint64 hz : {6'005'000, 6'005'010, 9'450'000})
        channels.push_back(ScanChannel{hz, false, {}, {}, {}});
    // The names are looked up once, here, for exactly these channel frequencies.
    const ChannelNames names(store, channels);
    struct Case {
        qint64 hz;
        const char* name;
    };
    // 6'005'000 differs from Kall's 6'005'010 by 10 Hz and gets no name, so matching is exact.
    // 9450 kHz gets "Nauen" although "Station DESC" sorts "Nauen Ost" before it. 11'955'000 is a
    // station but not a channel of this scan, so it gets no name either.
    const Case cases[] = {
        {6'005'010, "Kall"},
        {6'005'000, ""}, // 10 Hz away
        {9'450'000, "Nauen"},
        {11'955'000, ""}, // no channel of the scan
    };
    for (const Case& c : cases)
        EXPECT_EQ(names.at(c.hz), QString::fromUtf8(c.name)) << c.hz;
}

TEST(ScanListsTest, TheScheduleGivesWhatIsOnTheAirEachFrequencyOnceRising)
{
    ScheduleTable table;
    // 9450 appears three times: two entries named Nauen and one named Issoudun. 7300 only starts
    // at 1900.
    table.assign(parse_schedule("9450;1800-1900;;D;Nauen;G;Eu;;1;;\r\n"
                                "6005;1800-1900;;D;Kall;G;D;;1;;\r\n"
                                "9450;1800-1900;;F;Issoudun;F;Af;;1;;\r\n"
                                "9450;1800-1900;;D;Nauen;E;Af;;1;;\r\n"
                                "7300;1900-2000;;D;Later;G;D;;1;;\r\n")
                     .entries);
    // 18:30 UTC lies inside the 1800-1900 entries and before the 1900-2000 one.
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-12-14T18:30:00Z"), Qt::ISODate);
    // Channels rise in frequency, so 6005 comes first although 9450 is listed first. The three
    // 9450 entries merge into one channel, and the repeated Nauen appears only once in its name.
    // Schedule channels carry no station flag, mode or bandwidth.
    EXPECT_EQ(heard(schedule_channels(table, at)),
              (std::vector<Heard>{{6'005'000, false, "", "", "Kall"}, {9'450'000, false, "", "", "Nauen / Issoudun"}}));
    // A frequency 1 kHz above 9450 kHz still gets that entry's joined name.
    EXPECT_EQ(schedule_name(table, 9'451'000, at), QStringLiteral("Nauen / Issoudun"));
    EXPECT_EQ(schedule_name(table, 7'300'000, at), QString()) << "not on the air yet";
    // An empty table gives no channels.
    EXPECT_TRUE(schedule_channels(ScheduleTable{}, at).empty());
}

} // namespace
} // namespace zorvan
