// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_reader.h"
#include "station_store.h"

#include <QString>

namespace zorvan {

class Prompter;

// Opens the station file of the working folder, first making it from `example_stations`
// when there is none and a list is named. Problems on the way come back as messages.
// A station file of zero bytes becomes a new, empty one only when `asker` is given and
// the operator says so; otherwise it stays untouched and the store stays closed.
// An old station file in Jet format, read by `jet`, is carried over into a new one,
// likewise only when `asker` is given and the operator says so.
// What opening the station file came to, and whether the operator has already been told,
// in a box at this start or an earlier one, that the old file in Jet format cannot be read.
struct OpenedStationFile {
    StoreStatus status;
    bool told = false;
};

OpenedStationFile open_station_file(StationStore& store, const QString& example_stations, QStringList& problems,
                                    Prompter* asker = nullptr, const JetReader& jet = JetReader::installed());

} // namespace zorvan
