// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "receiver_link.h"

#include <QString>

#include <chrono>

namespace zorvan {

// A look inside the poll cycle for the checks that watch it work (the tests, the soak):
// what is queued, what is going out, how long the receiver has been silent. It can only
// read; clients act through ReceiverControl and follow the link's notifications.
class LinkProbe {
public:
    explicit LinkProbe(const ReceiverLink& link) : m_link(link) {}

    // The last command queued (kept after it went out) and whether it still waits.
    QString next_command() const { return m_link.m_state.next_command; }
    bool command_pending() const { return m_link.m_state.command_pending; }
    // Watchdog ticks since the silence count was last restarted.
    int silence_ticks() const { return m_link.m_state.totman; }
    // All that was read at the receiver's last reply.
    QString last_read() const { return m_link.m_state.Buffer; }
    // The text still going out, character by character, and the transmitter's pacing.
    QString sending() const { return m_link.m_state.sende; }
    bool transmitting() const { return m_link.m_senden->is_running(); }
    std::chrono::milliseconds send_interval() const { return m_link.m_senden->interval(); }
    bool watchdog_running() const { return m_link.m_totmann->is_running(); }

private:
    const ReceiverLink& m_link;
};

} // namespace zorvan
