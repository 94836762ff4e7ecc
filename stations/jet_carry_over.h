// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_station_file.h"
#include "station_store.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zorvan {

// What the carry-over of an old station file did.
struct CarryOver {
    StoreStatus status;
    int taken = 0;
    // Where the old file's bytes are now.
    QString kept_as;
    std::vector<RefusedLine> rows_left;
    // The columns and rows that stayed behind, as the operator reads it.
    QString left_behind;

    // For the operator: how many stations were taken, where the old file is and what
    // was not taken.
    QString summary() const;
};

// Puts a new station file in place of an old Jet one, with the stations read from it in
// their order. The old file is never written: it keeps its bytes under another name
// (zorvan.jet.mdb beside zorvan.mdb, or a numbered one when that is taken). The new file
// is built under a passing name and takes the old one's place in one rename, so that an
// end in the middle leaves the old file where it was and no half-built station file.
class JetCarryOver {
public:
    static CarryOver carry_over(const QString& path, const JetStations& old);
    // Why the old file at `path` cannot be carried over before anything is built (it is
    // write-protected, or its folder cannot be written); empty when nothing stands in the way.
    static QString obstacle(const QString& path);
    // Removes what a carry-over of `path` that ended in the middle had begun: the new file
    // under its passing name and its journal.
    static void discard_leftovers(const QString& path);
    // Puts the whole new file in place when a carry-over that kept the old file by a
    // rename (a file system without hard links) ended before it could.
    static void finish_interrupted(const QString& path);
    // The first free name beside `path` for the old file, or one that already is it.
    static QString kept_name(const QString& path);
};

} // namespace zorvan
