// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "record_query.h"
#include "record_set.h"
#include "station_record.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zorvan {

// Whether a SQLite result code says the file's pages do not hold what SQLite wrote
// there, or are missing.
bool damage_code(int result_code);

// Reads the station table through SQLite's own interface on the store's connection, so
// that a million rows are read without a QString or QVariant made of every value. Values
// come out as Qt's SQLite driver would give them. Every statement is reset after use and
// holds no lock on the file between calls.
class StationRows {
public:
    using Keys = RecordSet::Keys;
    using TextTaker = RecordTexts::Taker;

    explicit StationRows(sqlite3* db);
    ~StationRows();
    StationRows(const StationRows&) = delete;
    StationRows& operator=(const StationRows&) = delete;

    // What the order and the locate need of every row, in the table's own order. A row
    // whose rowid does not rise above the one before is a damaged page read as zeros: it
    // is left out and counted in skipped_keys().
    std::optional<Keys> read_keys();
    int skipped_keys() const { return m_skipped_keys; }
    // Places where a page could not be read and the rows were read on past it.
    int holes() const { return m_holes; }
    // Nothing when the row is gone or the file cannot be read; read_failed() tells which.
    std::optional<StationRecord> read(qint64 rowid);
    bool read_failed() const { return m_read_failed; }
    // SQLite's count of the commits other connections made to the file; nothing when
    // the file cannot be read.
    std::optional<qint64> data_version();
    // Hands every row's text of a text field to `take`, in the table's own order.
    bool scan(StationField field, const TextTaker& take);
    // SQLite's result code and message of the last failure.
    int error_code() const;
    QString error_text() const;

private:
    sqlite3_stmt* prepared(sqlite3_stmt*& statement, const char* sql);
    std::size_t row_count();
    std::optional<qint64> readable_after(qint64 failed);

    sqlite3* m_db;
    sqlite3_stmt* m_read = nullptr;
    sqlite3_stmt* m_version = nullptr;
    int m_skipped_keys = 0;
    int m_holes = 0;
    bool m_read_failed = false;
};

} // namespace zorvan
