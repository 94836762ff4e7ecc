// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"

#include <QString>

#include <functional>

namespace zorvan {

class LevelHistory;
class ReceiverLink;
class ScheduleTable;
class StationStore;

// What a new log entry is filled from: the receiver's state, the level history (for the
// strongest level of the last seconds), the station list's current station, the
// broadcast schedule, and the time. Only read; nothing goes to the receiver.
struct LogSources {
    const ReceiverLink& link;
    const LevelHistory& levels;
    const StationStore& stations;
    const ScheduleTable& schedule;
    std::function<qint64()> utc_ms; // milliseconds since the epoch
};

// A new entry filled from what is known now, and, when the receiver fields stay empty
// (the port closed, no status frame yet), why.
struct LogFill {
    LogEntry entry;
    QString missing;
};

LogFill fill_log_entry(const LogSources& sources);

} // namespace zorvan
