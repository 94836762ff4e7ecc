// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_lists.h"

#include "frame_fields.h"
#include "schedule_table.h"
#include "station_store.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zorvan {

namespace {

// The stations of the rows, each once, in their order: one channel may carry several.
QString names_of(const std::vector<const ScheduleEntry*>& rows)
{
    QStringList names;
    for (const ScheduleEntry* row : rows) {
        if (!row->station.isEmpty() && !names.contains(row->station))
            names << row->station;
    }
    return names.join(QStringLiteral(" / "));
}

} // namespace

std::vector<ScanChannel> station_channels(const StationStore& store)
{
    std::vector<ScanChannel> channels;
    for (int position = 0; position < store.size(); ++position) {
        const StationRecord record = store.record_at(position);
        if (!record.QRG)
            continue;
        channels.push_back(ScanChannel{std::llround(*record.QRG * 1000.0), true, record.M, record.B, record.Station});
    }
    return channels;
}

// Rows on the air at `utc` are gathered into one channel for each frequency. Each channel takes
// the frequency of its first row and the names of all its rows. The channel is marked as not from
// the station list, so it carries no mode or bandwidth.
std::vector<ScanChannel> schedule_channels(const ScheduleTable& schedule, const QDateTime& utc)
{
    std::vector<ScanChannel> channels;
    std::vector<const ScheduleEntry*> rows;
    // Adds one channel for the collected rows, if there are any, then empties the collection.
    // Because it does nothing when no rows are collected, it can be called once more after the
    // loop without adding an empty channel.
    const auto close_channel = [&] {
        if (!rows.empty())
            channels.push_back(ScanChannel{rows.front()->hz, false, {}, {}, names_of(rows)});
        rows.clear();
    };
    // The table is ordered by frequency: rows of one frequency stand together.
    for (const ScheduleEntry* row : schedule.on_air_now(utc)) {
        // A group ends where the frequency changes. For rows at 9420, 9420 and 9500 kHz, the first
        // two become one channel named "A / B" and the third becomes a channel of its own. This
        // grouping relies on rows of one frequency coming in one run; if the same frequency
        // appeared again later, it would become a second channel.
        if (!rows.empty() && rows.front()->hz != row->hz)
            close_channel();
        rows.push_back(row);
    }
    // Closes the last group. When nothing is on the air no rows were collected, this call adds
    // nothing, and the result is empty.
    close_channel();
    return channels;
}

ChannelNames::ChannelNames(const StationStore& store, const std::vector<ScanChannel>& channels)
{
    // The channels' frequencies are turned into 10 Hz steps and sorted, so each station in the
    // file costs only a binary search.
    std::vector<qint32> wanted;
    wanted.reserve(channels.size());
    for (const ScanChannel& channel : channels)
        wanted.push_back(frequency_10hz(channel.frequency_hz));
    std::sort(wanted.begin(), wanted.end());
    // A file that cannot be read names nothing; the scan goes on without the names.
    int unreadable = 0;
    store.for_each_in_file(
        [&](const StationRecord& record) {
            if (!record.QRG || record.Station.isEmpty())
                return;
            // The station's kHz value goes through the same Hz rounding and the same
            // frequency_10hz as the wanted list, so both sides compare on one grid.
            const qint32 at = frequency_10hz(std::llround(*record.QRG * 1000.0));
            if (std::binary_search(wanted.begin(), wanted.end(), at))
                m_names.emplace_back(at, record.Station);
        },
        unreadable);
    // A stable sort keeps the file's order among stations of one frequency. That lets at() take
    // the first named station in the file for that frequency.
    std::stable_sort(m_names.begin(), m_names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

QString ChannelNames::at(qint64 hz) const
{
    const qint32 tens = frequency_10hz(hz);
    // lower_bound finds the first entry not below the wanted step. The check that follows returns
    // a name only when that entry matches exactly; otherwise the result is an empty string.
    const auto found = std::lower_bound(m_names.begin(), m_names.end(), tens,
                                        [](const auto& name, qint32 wanted) { return name.first < wanted; });
    return found != m_names.end() && found->first == tens ? found->second : QString();
}

QString schedule_name(const ScheduleTable& schedule, qint64 hz, const QDateTime& utc)
{
    // on_air_near takes kHz, so the Hz value is divided by 1000. For example, 9420000 Hz becomes
    // 9420.0.
    return names_of(schedule.on_air_near(static_cast<double>(hz) / 1000.0, utc));
}

} // namespace zorvan
