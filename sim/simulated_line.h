// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_loop.h"
#include "receiver_side.h"
#include "serial_port.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zorvan {

// The console's serial port over a simulated wire, in the loop's time. Each character
// takes its real line time in both directions, one after another. A character is in
// the console's input as soon as its line time has passed; the receive event follows
// at the loop's next timer tick (within a millisecond), as a driver's notification
// would. Arrivals are worked out from the schedule when asked for, so the line wakes
// only when the receive threshold will be met or the last character is in, not once
// a character: in real time every wake-up costs CPU the console would not spend.
class SimulatedLine : public SerialPort, public ReceiverSide {
public:
    explicit SimulatedLine(EventLoop& loop);
    ~SimulatedLine() override;
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    void set_port_number(std::int16_t number) override;
    std::int16_t port_number() const override { return m_port_number; }
    bool set_settings(const QString& settings) override;
    QString settings() const override { return m_settings; }
    QString line_name() const override;

    bool set_open(bool open) override;
    bool is_open() const override { return m_open; }
    bool cts() const override { return m_open && m_cts_held; }

    void set_threshold(int threshold) override;
    int threshold() const override { return m_threshold; }
    int waiting() const override;
    void discard_input() override;

    void write(const QByteArray& data) override;
    QByteArray read_all() override;

    // Each console character, once it has crossed the line.
    void on_transmit(std::function<void(char)> receiver);
    void send(const QByteArray& data) override;
    void set_cts(bool held) override;
    std::chrono::nanoseconds char_time() const override { return m_char_time; }

    // When the console wrote each character (the loop's time of the write).
    struct Sent {
        std::chrono::nanoseconds at;
        char c;
    };
    const std::vector<Sent>& sent() const { return m_sent; }
    QByteArray sent_text() const;
    void clear_sent() { m_sent.clear(); }
    // Each receiver character that reached the open port, at its line time.
    const std::vector<Sent>& received() const { return m_received; }

    // The device disappears (an adapter unplugged): port closed, CTS false, CtsChanged
    // raised; it cannot be opened again until it reappears. `reason` is what an opening
    // says meanwhile, as a network line names a refused connection.
    void vanish(const QString& reason = {});
    void reappear() { m_vanished = false; }
    QString open_error() const override { return m_vanished ? m_vanish_reason : QString(); }
    // How often the console tried to open the closed port, successful or not.
    int open_attempts() const { return m_open_attempts; }

private:
    struct InFlight {
        std::chrono::nanoseconds due;
        char c;
    };

    void arm_outgoing();
    void arm_incoming();
    void deliver_outgoing();
    void deliver_incoming();
    // Moves every character whose line time has passed into the input, or drops it
    // while the port is closed. Must run before the port opens or closes.
    void settle_arrivals();
    std::size_t arrived_count() const;
    bool receive_due() const;
    std::chrono::nanoseconds next_slot(std::chrono::nanoseconds& wire_free) const;

    EventLoop& m_loop;
    std::int16_t m_port_number = 1;
    QString m_settings = QStringLiteral("2400,e,7,2");
    std::chrono::nanoseconds m_char_time{};
    bool m_open = false;
    bool m_cts_held = false;
    bool m_vanished = false;
    QString m_vanish_reason;
    int m_open_attempts = 0;
    int m_threshold = 0;
    QByteArray m_input;
    std::deque<InFlight> m_outgoing;
    std::deque<InFlight> m_incoming;
    std::chrono::nanoseconds m_outgoing_free{};
    std::chrono::nanoseconds m_incoming_free{};
    std::unique_ptr<Timer> m_outgoing_timer;
    std::unique_ptr<Timer> m_incoming_timer;
    // The arrival the incoming timer is set for, to leave it alone when that stays.
    std::chrono::nanoseconds m_incoming_wake{};
    std::function<void(char)> m_transmit;
    std::vector<Sent> m_sent;
    std::vector<Sent> m_received;
};

} // namespace zorvan
