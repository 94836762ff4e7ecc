// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"

#include <vector>

namespace zorvan {

inline LogEntry log_sample(const char* begin, const char* end, qint32 frequency_10hz, char mode, char bandwidth,
                           const char* station)
{
    LogEntry entry;
    entry.begin = utc_of_text(QString::fromUtf8(begin));
    entry.end = utc_of_text(QString::fromUtf8(end));
    entry.frequency_10hz = frequency_10hz;
    entry.mode = mode;
    entry.bandwidth = bandwidth;
    entry.station = QString::fromUtf8(station);
    return entry;
}

// A small log with what the files find hard: umlauts and letters with no ASCII form, a
// remark over several lines with ';' and quotes, a reception past midnight, a station not
// yet known, a sideband, SIO, empty fields.
inline std::vector<LogEntry> log_samples()
{
    LogEntry austria = log_sample("2026-12-15T03:00:05Z", "2026-12-15T03:14:59Z", 597500, '2', '6',
                                  "Radio Österreich International");
    austria.level = 52;
    austria.peak = 58;
    austria.sinpo = QStringLiteral("45444");
    austria.language = QStringLiteral("G");
    austria.target = QStringLiteral("CEu");
    austria.itu = QStringLiteral("AUT");
    austria.remark = QString::fromUtf8("Pausenzeichen, dann Nachrichten\nGruß an die Redaktion");

    LogEntry spain = log_sample("2026-12-15T23:50:00Z", "2026-12-16T00:20:30Z", 952000, '2', '6', "Radio Exterior de España");
    spain.sinpo = QStringLiteral("35333");
    spain.remark = QStringLiteral("Zeile eins\r\nZeile \"zwei\"; mit Semikolon\n");

    LogEntry unknown = log_sample("2026-12-16T01:02:03Z", "", 1384050, '4', '8', "");
    unknown.level = -3;
    unknown.sinpo = QStringLiteral("232");

    LogEntry orland = log_sample("2026-12-16T02:00:00Z", "2026-12-16T02:00:00Z", 1000, '3', '7', "Ørland Radio");
    orland.remark = QString::fromUtf8("#7 café ✓");
    return {austria, spain, unknown, orland};
}

} // namespace zorvan
