// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame_fields.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace zorvan {

// One level reading with the receiver's setting at that moment.
struct LevelReading {
    qint64 utc_ms = 0;            // milliseconds since the epoch, UTC
    float level = 0.0F;           // dBµV
    qint32 frequency_10hz = -1;   // kHz × 100; -1 before the first status frame
    char mode = 0;                // '1' … '9'; 0 before the first status frame
    char bandwidth = 0;
};

// The frequency or the mode changed with this reading.
struct SettingChange {
    qint64 utc_ms = 0;
    qint32 frequency_10hz = -1;
    char mode = 0;
};

// The readings that fall into one pixel column of a chart; empty when none did (the
// port was closed, the poll paused).
struct LevelColumn {
    bool empty = true;
    float min = 0.0F;
    float max = 0.0F;
    float first = 0.0F;
    float last = 0.0F;
};

// The last hour of readings in a ring, with the minimum and maximum of each run of
// block_size readings kept beside it, so a chart column spanning many readings costs a
// few block look-ups instead of a walk over all of them: drawing an hour costs about
// what drawing a minute does.
class LevelHistory {
public:
    static constexpr std::size_t block_size = 32;
    // An hour at a little above the poll cycle's full rate of about 30 readings a second.
    static constexpr std::size_t hour_capacity = 3600 * 36;

    // The capacity is rounded up to whole blocks.
    explicit LevelHistory(std::size_t capacity = hour_capacity);

    // Readings arrive in time order; one stamped before the last (the wall clock set
    // back) takes the last one's time, so the ring stays ordered.
    void add(LevelReading reading);

    std::size_t size() const { return static_cast<std::size_t>(m_next - m_first); }
    // 0 is the oldest reading held.
    const LevelReading& at(std::size_t index) const { return slot(m_first + index); }

    // `count` columns evenly over [from_ms, to_ms).
    std::vector<LevelColumn> columns(qint64 from_ms, qint64 to_ms, int count) const;
    // The readings in [from_ms, to_ms), oldest first.
    std::vector<LevelReading> between(qint64 from_ms, qint64 to_ms) const;
    // The changes of frequency or mode in [from_ms, to_ms).
    std::vector<SettingChange> changes_between(qint64 from_ms, qint64 to_ms) const;
    // The reading nearest to utc_ms, when one lies within `within_ms` of it.
    std::optional<LevelReading> nearest(qint64 utc_ms, qint64 within_ms) const;

private:
    struct Block {
        float min = 0.0F;
        float max = 0.0F;
    };

    const LevelReading& slot(quint64 sequence) const { return m_ring[sequence % m_ring.size()]; }
    // The sequence number of the first reading at or after utc_ms.
    quint64 first_at_or_after(qint64 utc_ms) const;
    LevelColumn reduce(quint64 begin, quint64 end) const;

    std::vector<LevelReading> m_ring;
    std::vector<Block> m_blocks;
    std::deque<SettingChange> m_changes;
    quint64 m_first = 0; // sequence number of the oldest reading held
    quint64 m_next = 0;  // sequence number the next reading gets
};

} // namespace zorvan
