// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "level_history.h"

#include <QObject>

#include <functional>

namespace zorvan {

class LevelLog;
class ReceiverLink;

// Follows the receiver's level notifications, the same ones the level readout shows,
// and keeps each reading with the frequency and mode in force: in the history the plot
// draws, and in the level log when there is one. It only listens; nothing goes to the
// receiver.
class LevelRecorder : public QObject {
    Q_OBJECT
public:
    using UtcClock = std::function<qint64()>; // milliseconds since the epoch

    LevelRecorder(const ReceiverLink& link, LevelHistory& history, UtcClock clock);

    void set_log(LevelLog* log) { m_log = log; }

private:
    void record(double level);

    const ReceiverLink& m_link;
    LevelHistory& m_history;
    UtcClock m_clock;
    LevelLog* m_log = nullptr;
};

} // namespace zorvan
