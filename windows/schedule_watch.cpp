// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule_watch.h"

#include "receiver_link.h"

#include <QWidget>

#include <chrono>

namespace zorvan {

namespace {

constexpr std::chrono::milliseconds one_minute{60'000};

} // namespace

// The display's tooltip and accessible description are read once, here, so whatever the display
// carries at construction becomes the text restored whenever nothing is on the air.
ScheduleWatch::ScheduleWatch(const ScheduleTable& table, const ReceiverLink& link, QWidget& display, EventLoop& loop,
                             UtcClock clock)
    : m_table(table), m_link(link), m_display(display), m_clock(std::move(clock)),
      m_minute(loop.create_timer(one_minute)), m_own_tooltip(display.toolTip()),
      m_own_description(display.accessibleDescription())
{
    // The timer runs single-shot and is re-armed after each tick, so each wait is worked out anew
    // from the clock and a late tick does not push the next one late too.
    m_minute->set_single_shot(true);
    m_minute->on_tick([this] {
        refresh();
        arm_minute();
    });
    // Each decoded status frame triggers a lookup at the new frequency without emitting
    // minute_passed.
    connect(&m_link, &ReceiverLink::status_decoded, this, [this] { look_here(); });
    arm_minute();
}

ScheduleWatch::~ScheduleWatch() = default;

QDateTime ScheduleWatch::now() const { return QDateTime::fromMSecsSinceEpoch(m_clock(), Qt::UTC); }

std::optional<double> ScheduleWatch::receiver_khz() const
{
    const auto& frame = m_link.last_frame();
    // No frame yet, or a frame without a frequency, gives no kHz, and look_here then restores the
    // display's own texts.
    if (!frame || !frame->frequency_hz)
        return std::nullopt;
    // Hz to kHz, e.g. 9 650 000 Hz gives 9650.0.
    return static_cast<double>(*frame->frequency_hz) / 1000;
}

void ScheduleWatch::refresh()
{
    emit minute_passed();
    look_here();
}

// Due a millisecond after the minute turns, so a clock read then is in the new minute.
void ScheduleWatch::arm_minute()
{
    // Example: at 12:00:42.300 the remainder is 42 300 ms, so the wait is 60 000 − 42 300 + 1 = 17
    // 701 ms, which ends at 12:01:00.001.
    const qint64 into_minute = m_clock() % one_minute.count();
    m_minute->stop();
    m_minute->set_interval(std::chrono::milliseconds(one_minute.count() - into_minute + 1));
    m_minute->start();
}

void ScheduleWatch::look_here()
{
    const auto khz = receiver_khz();
    // Without a frequency an empty list is passed, which show_here treats like nothing on the air.
    show_here(khz ? m_table.on_air_near(*khz, now()) : std::vector<const ScheduleEntry*>{});
    emit here_changed();
}

void ScheduleWatch::show_here(const std::vector<const ScheduleEntry*>& here)
{
    if (here.empty()) {
        m_display.setToolTip(m_own_tooltip);
        m_display.setAccessibleDescription(m_own_description);
        return;
    }
    QStringList lines;
    for (const ScheduleEntry* entry : here)
        lines << describe(*entry);
    const QString text = lines.join(u'\n');
    m_display.setToolTip(text);
    // The tooltip puts one broadcast on each line, while the description keeps the display's own
    // text first and joins the broadcasts with "; " into one line.
    m_display.setAccessibleDescription(QStringLiteral("%1 – auf Sendung: %2").arg(m_own_description, lines.join(QStringLiteral("; "))));
}

QString ScheduleWatch::describe(const ScheduleEntry& entry)
{
    QString line = QStringLiteral("%1 kHz  %2 UTC  %3").arg(entry.khz, entry.time, entry.station);
    QStringList details;
    // Only the non-empty fields of language, target and remarks go into the parentheses; if all
    // three are empty, no parentheses are added.
    for (const QString& part : {entry.language, entry.target, entry.remarks}) {
        if (!part.isEmpty())
            details << part;
    }
    if (!details.isEmpty())
        line += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
    if (entry.irregular)
        line += QStringLiteral(" – unregelmäßig");
    return line;
}

} // namespace zorvan
