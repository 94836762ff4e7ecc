// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zorvan {

// The two events the port raises on the window thread; the codes are the receiver
// link's own numbering.
enum class SerialEvent { Receive = 2, CtsChanged = 3 };

// Unread input a line keeps at most; older characters are dropped first. Replies are
// a few characters long, so only a flood (a line left unread, noise) ever reaches it.
inline constexpr int input_limit = 4096;

// One character on the receiver's line: start, seven data bits, parity and two stop bits.
inline constexpr int bits_per_character = 11;

// How long one character takes on the line; a baud rate the settings cannot give (0 or
// less) counts as the slowest.
inline std::chrono::nanoseconds character_time(int baud)
{
    return std::chrono::nanoseconds(std::chrono::seconds(1)) * bits_per_character / std::max(baud, 1);
}

// What the console needs of a serial line. Implemented over QSerialPort for a real
// receiver and over a simulated line for tests and the built-in simulator.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual void set_port_number(std::int16_t number) = 0;
    virtual std::int16_t port_number() const = 0;
    // "2400,e,7,2": baud, parity letter, data bits, stop bits. Returns false and keeps
    // the settings in force when the line cannot take the text.
    virtual bool set_settings(const QString& settings) = 0;
    virtual QString settings() const = 0;
    // The line as the operator knows it, for the caption: "COM1", or a device path.
    virtual QString line_name() const = 0;

    // Opening a line that cannot be opened leaves it closed and returns false.
    virtual bool set_open(bool open) = 0;
    // Why the last opening failed, in the operator's words; empty when it did not. A line
    // that stands otherwise than asked may name the difference here while it is open.
    virtual QString open_error() const { return {}; }
    virtual bool is_open() const = 0;
    // False while the port is closed.
    virtual bool cts() const = 0;

    // 0: no receive events; n > 0: a receive event whenever characters arrive and at
    // least n wait. Events come from the window's event loop, never from inside another
    // handler's call, so a handler that waits inside an event still sees the next one.
    virtual void set_threshold(int threshold) = 0;
    virtual int threshold() const = 0;
    virtual int waiting() const = 0;
    // Discards every waiting character; does nothing on a closed port.
    virtual void discard_input() = 0;

    virtual void write(const QByteArray& data) = 0;
    virtual QByteArray read_all() = 0;

    void on_event(std::function<void(SerialEvent)> handler) { m_handler = std::move(handler); }

    // False: CTS counts as held whenever the line is open, for cables without the wire
    // and servers that cannot see it. The real lines honour it; the simulated one, whose
    // CTS a test sets, always follows its CTS.
    void set_cts_required(bool required) { m_cts_required = required; }
    bool cts_required() const { return m_cts_required; }

protected:
    void raise(SerialEvent event)
    {
        if (m_handler)
            m_handler(event);
    }

private:
    std::function<void(SerialEvent)> m_handler;
    bool m_cts_required = true;
};

} // namespace zorvan
