// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "receiver_control.h"
#include "receiver_link.h"

namespace zorvan {

class EventLoop;
class SerialPort;

// The one receiver every client shares: the poll cycle that talks to it, read-only to
// its clients, and the control API through which the window, the station list and the
// network server change it. The program makes one and hands it to each client.
class Receiver {
public:
    Receiver(SerialPort& port, EventLoop& loop) : m_link(port, loop), m_control(m_link) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    const ReceiverLink& link() const { return m_link; }
    ReceiverControl& control() { return m_control; }

private:
    ReceiverLink m_link;
    ReceiverControl m_control;
};

} // namespace zorvan
