// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_recorder.h"

#include "level_log.h"
#include "receiver_link.h"

#include <utility>

namespace zorvan {

LevelRecorder::LevelRecorder(const ReceiverLink& link, LevelHistory& history, UtcClock clock)
    : m_link(link), m_history(history), m_clock(std::move(clock))
{
    // Each level notification becomes one recorded reading.
    connect(&m_link, &ReceiverLink::level_read, this, [this](double level) { record(level); });
}

void LevelRecorder::record(double level)
{
    LevelReading reading{m_clock(), static_cast<float>(level)};
    // Without a frame, the reading keeps the frequency, mode and bandwidth a LevelReading starts
    // with.
    if (const auto& frame = m_link.last_frame()) {
        reading.frequency_10hz = frequency_10hz(frame->frequency_hz);
        reading.mode = key_digit(frame->mode_digit);
        reading.bandwidth = key_digit(frame->bandwidth_digit);
    }
    m_history.add(reading);
    // The log is optional; the history always gets the reading.
    if (m_log)
        m_log->append(reading);
}

} // namespace zorvan
