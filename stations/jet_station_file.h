// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
    // Columns beyond Station, QRG, M and B, which stay behind.
    QStringList extra_columns;
    // Rows that were not taken, each with its place and the reason, for the operator.
    QStringList rows_left;
    // Why nothing could be read, naming the file; empty when the file was read.
    QString error;

    bool ok() const { return error.isEmpty(); }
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
