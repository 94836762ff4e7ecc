// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"
#include "station_store.h"

#include <vector>

namespace zorvan {

// The reception log, kept in the station file in a table of its own ("logbuch") beside
// the stations, so it moves with them. It reads and writes through the station store's
// connection and under its rules: one transaction a write, nothing written to a file
// that is read-only or damaged, and another program's writes noticed through the
// file's data version. Station imports and exports never touch it.
class LogStore {
public:
    explicit LogStore(StationStore& stations) : m_stations(stations) {}

    // Every entry the file holds, in the order they were made; none before the first.
    StoreStatus load(std::vector<LogEntry>& entries);
    // Writes a new entry and gives it its identity.
    StoreStatus add(LogEntry& entry);
    // Writes an entry back; one another program deleted meanwhile is not written again:
    // the status names the conflict.
    StoreStatus update(const LogEntry& entry);
    StoreStatus remove(qint64 id);
    // Adds, in one transaction, the entries the log does not hold yet: one with the same
    // begin (to the second), frequency and station as an entry of the log, or one before
    // it in `entries`, is left out and counted in `skipped`.
    StoreStatus append_absent(std::vector<LogEntry>& entries, int& skipped);
    // Whether another program has written to the file since the log was last read.
    bool changed_elsewhere() const;

private:
    StoreStatus write_entries(std::vector<LogEntry>& entries);

    StationStore& m_stations;
    qint64 m_data_version = -1;
};

} // namespace zorvan
