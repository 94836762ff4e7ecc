// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_reader.h"
#include "station_list.h"
#include "station_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvan {

// "csv" or "gqrx", as the command line and the file dialogs name the formats.
std::optional<ListFormat> list_format_named(const QString& name);

// A list file read for an import.
struct ListReading {
    ListFormat format = ListFormat::Csv;
    StationList list;
    QString error; // why the file gives no list at all (unreadable, format not told)
    QString note; // what an old Jet station file leaves behind besides refused rows
    QString damage; // a damaged old Jet station file: how many of its rows can be read
};

// Reads a list file in `format`, or in the format its content shows when none is given.
// An old station file in Jet format is read as such, by `jet`, whatever the format given,
// each row of its zorvantab a line.
ListReading read_station_list(const QString& path, std::optional<ListFormat> format = std::nullopt,
                              const JetReader& jet = JetReader::installed());

struct ImportResult {
    StoreStatus status;
    int added = 0;
    std::vector<int> duplicate_lines;
    std::vector<RefusedLine> refused;
    QString note;

    // What happened, for the operator, with each refused line and why.
    QString summary() const;
};

// Appends the stations read, in one transaction, leaving out those the file has already.
// A list with refused lines, or a damaged file with rows that cannot be read, imports
// nothing unless `partial` allows the good ones.
ImportResult import_station_list(StationStore& store, const ListReading& reading, bool partial);

// The refused lines as the operator reads them, one a line.
QString refused_lines_text(const std::vector<RefusedLine>& refused);

// The format a file is written in: Gqrx for its own bookmarks.csv, our CSV otherwise.
ListFormat export_format_for(const QString& path);

struct ExportResult {
    StoreStatus status;
    int written = 0;
    int left_out = 0; // stations the format cannot hold (Gqrx: one without a frequency)
    int unreadable = 0; // rows of a damaged station file that could not be read
    // The station file is damaged: rows on its missing pages may be gone uncounted.
    bool damaged = false;

    // Written, with every row of the station file in it.
    bool complete() const { return status.ok && unreadable == 0 && !damaged; }
    QString summary() const;
};

// Writes every station of the file, in the table's own order; the file is replaced only
// once it is complete. Of a damaged station file it writes the rows that read correctly.
ExportResult export_station_list(const StationStore& store, const QString& path, ListFormat format);

} // namespace zorvan
