// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_loop.h"
#include "schedule_table.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zorvan {

class ReceiverLink;

// Answers "who is this?": after each status frame and at each full minute it looks up
// the broadcasts on the air at the receiver's frequency and shows them as the tooltip
// and accessible description of the frequency display, whose text stays as it is.
// It only reads the link's state; nothing goes to the receiver.
class ScheduleWatch : public QObject {
    Q_OBJECT
public:
    using UtcClock = std::function<qint64()>; // milliseconds since the epoch

    // The minute timer comes from `loop`; `clock` gives the time of day.
    ScheduleWatch(const ScheduleTable& table, const ReceiverLink& link, QWidget& display, EventLoop& loop, UtcClock clock);
    ~ScheduleWatch() override;

    QDateTime now() const;
    // The receiver's frequency from its last status frame.
    std::optional<double> receiver_khz() const;
    // Looks again, after the schedule changed.
    void refresh();

    // One line for a row, as the tooltip and the list show it.
    static QString describe(const ScheduleEntry& entry);

signals:
    // After each lookup at the receiver's frequency.
    void here_changed();
    // At each full minute and after a new schedule: what is on the air may have changed.
    void minute_passed();

private:
    void look_here();
    void show_here(const std::vector<const ScheduleEntry*>& here);
    void arm_minute();

    const ScheduleTable& m_table;
    const ReceiverLink& m_link;
    QWidget& m_display;
    UtcClock m_clock;
    std::unique_ptr<Timer> m_minute;
    // The display's own texts, shown whenever nothing is on the air.
    QString m_own_tooltip;
    QString m_own_description;
};

} // namespace zorvan
