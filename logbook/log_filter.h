// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"

#include <QDate>
#include <QString>

namespace zorvan {

// What the log's search box asks for, read once from the typed text:
// - a date "2026-12-15" or a month "2026-12": entries that began then (UTC); a day that
//   does not exist finds none;
// - a kHz range "5900-6200": entries from the first whole kHz up to the last, inclusive;
// - a number "5975": entries whose whole kHz is that number ("5975,5" the exact frequency);
// - any other text: entries whose station or remark contains it, in any case.
class LogFilter {
public:
    explicit LogFilter(const QString& typed = {});

    bool matches(const LogEntry& entry) const;

private:
    enum class Kind { All, Day, Month, Frequency, Text };

    bool read_date(const QString& text);
    bool read_frequency(const QString& text);

    Kind m_kind = Kind::All;
    QDate m_date;
    // Inclusive, in 10 Hz.
    qint32 m_lowest_10hz = 0;
    qint32 m_highest_10hz = 0;
    QString m_text;
};

} // namespace zorvan
