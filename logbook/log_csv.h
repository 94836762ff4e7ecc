// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "csv_records.h"
#include "log_entry.h"

#include <QByteArray>

#include <vector>

namespace zorvan {

// The log as CSV, by the station list's rules (UTF-8 with a byte order mark, fields split
// by ';', quoted when they need it, CR LF), with the header
// Beginn;Ende;kHz;Modus;Bandbreite;Station;SINPO;dBµV;Spitze;Sprache;Ziel;ITU;Bemerkung:
// times as "2026-12-15T03:00:05Z", kHz with a decimal point and two decimals, mode and
// bandwidth as the keys' captions. Every field is written as it is, so reading the file
// gives back the entries unchanged (without their identities, which belong to the file
// they came from).
QByteArray log_csv(const std::vector<LogEntry>& entries);

// What a log CSV holds: the entries it gives, each with the line it starts on, and the
// lines that were refused, with why.
struct LogCsvReading {
    std::vector<LogEntry> entries;
    std::vector<int> lines;
    std::vector<RefusedLine> refused;
};
LogCsvReading read_log_csv(const QByteArray& bytes);

} // namespace zorvan
