// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zorvan {

// One row of a broadcast schedule in the form the on-air lookup works on: numbers for
// the tests, the texts as the file gave them for the listener.
struct ScheduleEntry {
    std::int32_t hz = 0;        // the frequency, kHz times 1000
    std::int16_t start = 0;     // minutes after midnight UTC
    std::int16_t stop = 0;      // 1440 for "2400"; below start when the time crosses midnight
    std::uint8_t days = 0x7f;   // bit 0 Monday ... bit 6 Sunday
    std::int8_t week = 0;       // which of the month's `days` ("1.Sa"): 1 ... 5, -1 the last, 0 all
    std::int8_t month_day = 0;  // a day of every month ("01st"), 0 for none
    std::int16_t on_date = 0;   // the one day of the year ("24Dec"), month * 100 + day, 0 for none
    bool irregular = false;     // "irr", "alt" or a day text that names no day
    std::int16_t first_date = 0; // month * 100 + day, 0 for none
    std::int16_t last_date = 0;
    QString khz;                // the texts of the row's fields
    QString time;
    QString day_text;
    QString itu;
    QString station;
    QString language;
    QString target;
    QString remarks;
};

// The fields of a schedule row: kHz, Time(UTC), Days, ITU, Station, Lng, Target, Remarks,
// P, Start, Stop.
inline constexpr int schedule_fields = 11;

// A row from its eleven fields; nothing, with the reason in `why`, when the frequency,
// the time or a date cannot be read.
std::optional<ScheduleEntry> schedule_entry(const QStringList& fields, QString& why);

// Whether the row is on the air at `utc`. The days and dates are those of the day the
// broadcast starts: at 00:30 on a Tuesday a Monday broadcast of 2300-0100 is still on.
// A time that starts and stops at the same minute ("0100-0100") is on for that minute.
// Irregular rows count as on the air in their hours; the listener sees the mark. A row
// with only a first or only a last date runs from or to the edge of that date's season.
bool on_air(const ScheduleEntry& entry, const QDateTime& utc);

} // namespace zorvan
