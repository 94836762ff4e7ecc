// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "receiver_link.h"
#include "simulated_line.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zorvan {

// Follows the commands from the operator to the receiver: each command queued must
// reach the receiver unless a newer one replaced it, nothing but a newer command may
// replace the queued one, and a step or store command that the console has had an
// answer to is never sent again unless the operator queued it again.
class CommandWatch {
public:
    CommandWatch(const ReceiverLink& link, SimulatedLine& line, EventLoop& loop);

    // Around anything that may queue: an operator action, a fault on the line.
    void before();
    void after();
    // The line closed or vanished: what was on its way is lost with it.
    void line_lost();
    // Each console character as the receiver reads it.
    void on_received(char c);
    // Run often: `up` says whether the line could carry a command for the last `span`.
    void tick(bool up, std::chrono::nanoseconds span);

    // The first rule broken, in words; empty while every rule holds.
    const QString& broken() const { return m_broken; }
    const std::map<std::string, long>& counts() const { return m_counts; }

    // How long a queued command may wait for an open line with CTS held.
    static constexpr std::chrono::seconds delivery_limit{10};

private:
    struct Due {
        QByteArray wire;
        std::chrono::nanoseconds queued_at{};
        std::chrono::nanoseconds waited{};
        // Copies of the same text already on their way when it was queued: they are the
        // earlier command's, not this one's.
        int earlier_copies = 0;
    };

    bool on_its_way(const QByteArray& wire) const;
    void delivered(bool expected);
    void replace_due();
    void fail(const QString& what);
    std::optional<std::chrono::nanoseconds> last_reply_at() const;

    const ReceiverLink& m_link;
    SimulatedLine& m_line;
    EventLoop& m_loop;
    QString m_seen_command;
    bool m_seen_pending = false;
    std::optional<Due> m_due;
    // A command replaced while it was already going out: it still arrives, rightly.
    QByteArray m_replaced_on_its_way;
    QByteArray m_tail;
    std::optional<std::chrono::nanoseconds> m_last_step_or_store;
    QString m_broken;
    std::map<std::string, long> m_counts;
};

// The text as it goes over the wire: commas as points, anything beyond Latin-1 as '?'.
QByteArray on_the_wire(const QString& command);

} // namespace zorvan
