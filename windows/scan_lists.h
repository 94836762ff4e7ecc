// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QDateTime>
#include <QString>

#include <utility>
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

// The names the station list gives a scan's channels: of the stations at a channel's
// frequency (to the receiver's 10 Hz) the first named one in the file's order. The file
// is read once, as the scan starts, so naming a busy channel while the scan runs costs a
// look-up in memory, not a read of every station.
class ChannelNames {
public:
    ChannelNames() = default;
    ChannelNames(const StationStore& store, const std::vector<ScanChannel>& channels);

    // Empty for none.
    QString at(qint64 hz) const;

private:
    // By rising frequency in 10 Hz steps; of one frequency in the file's order.
    std::vector<std::pair<qint32, QString>> m_names;
};

// The name the schedule gives a frequency at `utc`: its broadcasts there, empty for none.
QString schedule_name(const ScheduleTable& schedule, qint64 hz, const QDateTime& utc);

} // namespace zorvan
