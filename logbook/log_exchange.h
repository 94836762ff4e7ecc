// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_csv.h"
#include "log_store.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace zorvan {

// The log's files as the window and the command line write and read them: ADIF (.adi)
// or our CSV (.csv), by the name.
enum class LogFormat { Adif, Csv };
// The format a name says; nothing for any other name.
std::optional<LogFormat> log_format_for(const QString& path);

struct LogExport {
    StoreStatus status;
    int written = 0;
    int folded = 0; // entries whose texts ADIF's ASCII could not hold as they stand

    QString summary() const;
};

// Writes the entries, oldest first; the file is replaced only once it is whole.
LogExport export_log(const std::vector<LogEntry>& entries, const QString& path, const QString& program_version,
                     const QDateTime& now);

struct LogImport {
    StoreStatus status;
    int added = 0;
    int skipped = 0; // already in the log: the same begin, frequency and station
    std::vector<RefusedLine> refused;

    QString summary() const;
};

// Reads a log CSV; `error` says why a file could not be read at all.
LogCsvReading read_log_file(const QString& path, QString& error);
// Appends the entries read, in one transaction, leaving out those the log holds. A file
// with refused lines imports nothing unless `partial` allows the good ones.
LogImport import_log(LogStore& log, LogCsvReading reading, bool partial);

} // namespace zorvan
