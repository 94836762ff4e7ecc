// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_fill.h"

#include "frame_fields.h"
#include "level_history.h"
#include "receiver_link.h"
#include "schedule_table.h"
#include "station_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace zorvan {

namespace {

// How far back the peak reaches: the ten seconds before the entry.
constexpr std::chrono::milliseconds peak_span{10'000};
// A schedule row is the broadcast at the receiver's frequency when it lies this near:
// the schedule names whole kHz, the receiver tunes to 10 Hz.
constexpr std::int32_t same_frequency_hz = 1000;

const ScheduleEntry* broadcast_at(const ScheduleTable& schedule, qint32 frequency_10hz, const QDateTime& now)
{
    // In 64-bit Hz, so that the distance to a row's Hz cannot overflow; the schedule is asked in
    // kHz.
    const std::int64_t hz = std::int64_t{frequency_10hz} * 10;
    const ScheduleEntry* nearest = nullptr;
    for (const ScheduleEntry* entry : schedule.on_air_near(static_cast<double>(hz) / 1000, now)) {
        const auto distance = std::llabs(entry->hz - hz);
        // Only rows less than 1 kHz away count, and the nearest wins; of two rows at the same
        // distance, the first one stays. For example, a receiver at 6000.00 kHz takes a row at
        // 6000 kHz (distance 0) over one at 6000.5 kHz.
        if (distance < same_frequency_hz && (!nearest || distance < std::llabs(nearest->hz - hz)))
            nearest = entry;
    }
    return nearest;
}

std::optional<int> peak_of(const LevelHistory& levels, qint64 now_ms, const std::optional<int>& level)
{
    // The peak starts from the current level, so it is never below it, even with no history at
    // all.
    std::optional<int> peak = level;
    // The span ends one millisecond past now; each reading is rounded to whole dBµV before the
    // comparison.
    for (const LevelReading& reading : levels.between(now_ms - peak_span.count(), now_ms + 1)) {
        const int dbuv = static_cast<int>(std::lround(reading.level));
        if (!peak || dbuv > *peak)
            peak = dbuv;
    }
    return peak;
}

// The list's current station, when the receiver stands on its frequency.
QString listed_station(const StationStore& stations, qint32 frequency_10hz)
{
    const auto current = stations.current();
    // The current station counts only when its QRG, times 100 and rounded, is exactly the
    // receiver's frequency in 10 Hz steps.
    if (!current || !current->QRG || std::llround(*current->QRG * 100) != frequency_10hz)
        return {};
    return current->Station;
}

} // namespace

LogFill fill_log_entry(const LogSources& sources)
{
    const qint64 now_ms = sources.utc_ms();
    LogFill fill;
    LogEntry& entry = fill.entry;
    // Cut to whole seconds, the resolution the log's times are written with.
    entry.begin = QDateTime::fromMSecsSinceEpoch(now_ms / 1000 * 1000, Qt::UTC);
    const ReceiverLink& link = sources.link;
    // The begin is always set; with the port closed, every receiver field keeps its unknown value
    // and missing says why.
    if (!link.is_open()) {
        fill.missing = QStringLiteral("Schnittstelle geschlossen: keine Angaben vom Empfänger");
        return fill;
    }
    const auto& frame = link.last_frame();
    // A frame without a frequency counts as no frame.
    if (!frame || !frame->frequency_hz) {
        fill.missing = QStringLiteral("Noch keine Statusmeldung vom Empfänger");
        return fill;
    }
    entry.frequency_10hz = frequency_10hz(frame->frequency_hz);
    entry.mode = key_digit(frame->mode_digit);
    entry.bandwidth = key_digit(frame->bandwidth_digit);
    if (const auto level = link.last_level())
        entry.level = static_cast<int>(std::lround(*level));
    entry.peak = peak_of(sources.levels, now_ms, entry.level);
    entry.station = listed_station(sources.stations, entry.frequency_10hz);
    // A station from the list wins over the schedule's; language, target and ITU always come from
    // the schedule row.
    if (const ScheduleEntry* broadcast = broadcast_at(sources.schedule, entry.frequency_10hz, entry.begin)) {
        if (entry.station.isEmpty())
            entry.station = broadcast->station;
        entry.language = broadcast->language;
        entry.target = broadcast->target;
        entry.itu = broadcast->itu;
    }
    return fill;
}

} // namespace zorvan
