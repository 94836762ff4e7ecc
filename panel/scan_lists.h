// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace zorvan {

class ScheduleTable;
class StationStore;

// The stations of the grid in its current order, each with its own mode, bandwidth and
// name; a station without a frequency is left out.
std::vector<ScanChannel> station_channels(const StationStore& store);

// The schedule's rows on the air at `utc`, each frequency once, rising, named after the
// broadcasts there.
std::vector<ScanChannel> schedule_channels(const ScheduleTable& schedule, const QDateTime& utc);

// The name of the first station of the list at `hz` (to the receiver's 10 Hz), empty for none.
QString station_name(const StationStore& store, qint64 hz);

// The name the schedule gives a frequency at `utc`: its broadcasts there, empty for none.
QString schedule_name(const ScheduleTable& schedule, qint64 hz, const QDateTime& utc);

} // namespace zorvan
