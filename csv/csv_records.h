// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zorvan {

// A line of a file that gives nothing, and why; lines count from 1.
struct RefusedLine {
    int line = 0;
    QString reason;
};

// One record of a CSV file, which may run over several lines inside quotes: its fields
// and the line it starts on, or why it cannot be read.
struct CsvRecord {
    int line = 0;
    QStringList fields;
    QString error;
};

// The records of one of the console's own CSV files: fields split by ';', a field in
// double quotes when it holds ';', a quote or a line break (a quote in it doubled; a
// line break in it kept). Blank lines and lines starting with '#' are skipped, and so is
// `header` (in any case) when it is the first line that says anything.
std::vector<CsvRecord> read_csv_records(const QByteArray& bytes, const QString& header);

// Why a record with `count` fields is not one of a file with this header.
QString field_count_reason(qsizetype count, const QString& header);

} // namespace zorvan
