// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "csv_records.h"
#include "station_record.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zorvan {

// The formats a station list is exchanged in: our own CSV and Gqrx's bookmarks.
enum class ListFormat { Csv, Gqrx };

// What a list file holds: the stations it gives, each with the line it starts on, and
// the lines that were refused.
struct StationList {
    std::vector<StationRecord> records;
    std::vector<int> lines;
    std::vector<RefusedLine> refused;

    void add(int line, StationRecord record)
    {
        lines.push_back(line);
        records.push_back(std::move(record));
    }
    void refuse(int line, QString reason) { refused.push_back({line, std::move(reason)}); }
};

// The receiver tunes from 10 kHz to 30 MHz; a station outside is of no use to it.
bool receivable_khz(double khz);
QString not_receivable_reason(const QString& frequency_text);

} // namespace zorvan
