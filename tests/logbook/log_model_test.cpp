// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_model.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

LogEntry entry(qint64 id, const char* begin, const char* end, qint32 frequency_10hz, const char* station,
               const char* remark = "")
{
    LogEntry e;
    e.id = id;
    e.begin = utc_of_text(QString::fromLatin1(begin));
    e.end = utc_of_text(QString::fromLatin1(end));
    e.frequency_10hz = frequency_10hz;
    e.station = QString::fromUtf8(station);
    e.remark = QString::fromUtf8(remark);
    return e;
}

// Four receptions, made in this order; the third began before the second.
std::vector<LogEntry> log_of_four()
{
    // Newest first by begin, the order is 4, 2, 3, 1.
    return {entry(1, "2026-11-30T22:10:00Z", "", 597500, "Radio Nordwelle", "schwach"),
            entry(2, "2026-12-15T23:50:00Z", "2026-12-16T00:20:05Z", 615550, "Kurzwelle Alpenland",
                  "Zeile eins\nZeile zwei mit NORDWELLE-Gruß"),
            entry(3, "2026-12-15T03:00:05Z", "2026-12-15T03:30:00Z", 590000, "Radio Winter"),
            entry(4, "2026-12-16T07:00:00Z", "", 620000, "", "unbekannt, Musik")};
}

QList<qint64> shown_ids(const LogModel& model)
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.entry_at(row)->id;
    return ids;
}

QString cell(const LogModel& model, int row, LogModel::Column column)
{
    return model.data(model.index(row, column)).toString();
}

TEST(LogModelTest, TheSearchNarrowsByTextFrequencyRangeDayOrMonth)
{
    struct Case {
        const char* typed;
        QList<qint64> shown; // newest first
    };
    // The search matches station or remark without regard to case. A whole number matches the
    // frequency's whole kHz, not a prefix of it. A number with ',' or '.' must match exactly. A
    // range includes the whole kHz at both ends, in either order. A date matches the day or month
    // in which an entry began. A date that does not exist matches nothing.
    const Case cases[] = {
        {"", {4, 2, 3, 1}},
        {"  ", {4, 2, 3, 1}},
        {"nordwelle", {2, 1}},          // station of one, remark of the other
        {"MUSIK", {4}},
        {"Winter", {3}},
        {"5975", {1}},                  // the whole kHz
        {"6155", {2}},                  // 6155,50 is in 6155 kHz
        {"6155,5", {2}},
        {"6155.50", {2}},
        {"6155,4", {}},
        {"615", {}},                    // not the start of a frequency
        {"5900-6200", {4, 2, 3, 1}},   // both ends' whole kHz included
        {"6200 - 5975", {4, 2, 1}},    // either way round
        {"5901-6155", {2, 1}},
        {"2026-12-15", {2, 3}},         // the day it began, not the one it ended
        {"2026-12-16", {4}},
        {"2026-12", {4, 2, 3}},
        {"2026-11", {1}},
        {"2026-02-30", {}},             // no such day
        {"2026-13", {}},
        {"99999999", {}},
    };
    LogModel model;
    model.set_entries(log_of_four());
    for (const Case& c : cases) {
        model.set_filter(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown_ids(model), c.shown) << c.typed;
    }
}

TEST(LogModelTest, CellsShowUtcDateTimesKhzAndTheRemarkOnOneLine)
{
    LogModel model;
    std::vector<LogEntry> entries = log_of_four();
    entries[1].sinpo = QStringLiteral("45444");
    entries[1].peak = 38;
    entries[1].language = QStringLiteral("G");
    entries[1].target = QStringLiteral("CEu");
    model.set_entries(entries);
    // Row 1 is entry 2, because rows are newest first.
    ASSERT_EQ(model.entry_at(1)->id, 2);
    QStringList row;
    for (int column = 0; column < LogModel::ColumnCount; ++column)
        row << cell(model, 1, static_cast<LogModel::Column>(column));
    // Begin is split into date and time, and the end shows its date only when it falls on another
    // day. kHz uses a decimal comma, and the remark's line break becomes "; ".
    EXPECT_EQ(row, (QStringList{"2026-12-15", "23:50:00", "2026-12-16 00:20:05", "6155,50", "Kurzwelle Alpenland",
                                "45444", "38", "G", "CEu", QString::fromUtf8("Zeile eins; Zeile zwei mit NORDWELLE-Gruß")}));
    // Ending the same day shows the time alone; no end and no peak stay empty.
    EXPECT_EQ(cell(model, 2, LogModel::End), QStringLiteral("03:30:00"));
    EXPECT_EQ(cell(model, 0, LogModel::End), QString());
    EXPECT_EQ(cell(model, 0, LogModel::Peak), QString());
    EXPECT_EQ(model.headerData(LogModel::Peak, Qt::Horizontal).toString(), QString::fromUtf8("dBµV"));
}

TEST(LogModelTest, SortingByAColumnKeepsTheSearch)
{
    LogModel model;
    model.set_entries(log_of_four());
    // By kHz ascending: 590000, 597500, 615550, 620000. By station: the empty name sorts first.
    model.sort(LogModel::Khz, Qt::AscendingOrder);
    EXPECT_EQ(shown_ids(model), (QList<qint64>{3, 1, 2, 4}));
    model.sort(LogModel::Station, Qt::AscendingOrder);
    EXPECT_EQ(shown_ids(model), (QList<qint64>{4, 2, 1, 3}));
    model.set_filter(QStringLiteral("2026-12"));
    // The filter drops entry 1, and the sort keeps it out. Ending 00:20:05 on the 16th comes
    // before 03:30 on the 15th, and the entry with no end comes last.
    model.sort(LogModel::End, Qt::DescendingOrder);
    EXPECT_EQ(shown_ids(model), (QList<qint64>{2, 3, 4}));
    EXPECT_EQ(model.count_text(), QStringLiteral("3 von 4 Einträgen"));
}

TEST(LogModelTest, WrittenEntriesTakeTheirPlaceAndTheCountFollows)
{
    LogModel model;
    model.set_entries(log_of_four());
    // "Radio" matches entries 3 and 1 only.
    model.set_filter(QStringLiteral("Radio"));
    EXPECT_EQ(model.count_text(), QStringLiteral("2 von 4 Einträgen"));

    LogEntry newest = entry(5, "2026-12-17T01:00:00Z", "", 597500, "Radio Neu");
    // A new id takes its place by begin, newest first.
    model.put(newest);
    EXPECT_EQ(shown_ids(model), (QList<qint64>{5, 3, 1}));
    newest.station = QStringLiteral("Anders");
    // Putting the same id replaces the entry. As "Anders" no longer matches "Radio", it is hidden,
    // but it still counts in total, and row_of gives -1 for it.
    model.put(newest);
    EXPECT_EQ(shown_ids(model), (QList<qint64>{3, 1}));
    EXPECT_EQ(model.total(), 5);
    EXPECT_EQ(model.row_of(5), -1);

    // Erasing removes the entry from the total as well: 1 of 4.
    model.erase(3);
    EXPECT_EQ(model.count_text(), QStringLiteral("1 von 4 Einträgen"));
    model.set_entries({newest});
    model.set_filter({});
    // With one entry, the count uses the singular "Eintrag".
    EXPECT_EQ(model.count_text(), QStringLiteral("1 von 1 Eintrag"));
}

} // namespace
} // namespace zorvan
