// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zorvan {

// One row of zorvantab as the old file held it; a NULL field stays empty.
struct JetStation {
    std::optional<QString> Station;
    std::optional<double> QRG;
    std::optional<QString> M;
    std::optional<QString> B;

    friend bool operator==(const JetStation&, const JetStation&) = default;
};

// What was read from an old station file.
struct JetStations {
    // The live rows of zorvantab in the table's own order.
    std::vector<JetStation> stations;
    // The row each station comes from, counting the table's live rows from 1.
    std::vector<int> rows;
    // Columns beyond Station, QRG, M and B, which stay behind.
    QStringList extra_columns;
    // Live rows that were not taken, and why.
    std::vector<RefusedLine> rows_left;
    // Rows the table counts but the file no longer holds (pages lost or damaged).
    int rows_missing = 0;
    // Why nothing could be read, naming the file; empty when the file was read.
    QString error;
    // The reading overran its limits or broke off: the same file will do so again.
    bool broke_off = false;

    bool ok() const { return error.isEmpty(); }
    // Rows of the table that were read, taken or not, and the rows the table counts.
    int rows_read() const { return static_cast<int>(stations.size() + rows_left.size()); }
    int rows_counted() const { return rows_read() + rows_missing; }
    // For the operator, when rows are missing: the file is damaged and how many rows read.
    QString damage() const;
    // The stations as records of the station file, a NULL text as a null string.
    StationList as_list() const;
    // For the operator: the columns left behind and the rows the file has lost; empty
    // when there are none.
    QString left_behind() const;
};

// The station file of the console before this one: a Jet 3 or Jet 4 database (a desktop
// database file) with the table zorvantab, read through libmdb.
class JetStationFile {
public:
    // Whether these first bytes of a file are those of a Jet 3 or Jet 4 database.
    static bool is_jet(const QByteArray& first_bytes);
    // Whether the file at `path` starts like a Jet 3 or Jet 4 database.
    static bool is_jet_file(const QString& path);

    // Reads zorvantab. Column names match without regard to case; deleted rows are left
    // out whichever flag of the row's offset marks them.
    static JetStations read(const QString& path);
};

} // namespace zorvan
