// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "event_loop.h"
#include "protocol.h"
#include "serial_port.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvan {

// What the port switch's back colour tells the operator about the link.
enum class SwitchColour { PortClosed, NoCts, Active, Normal };

// The line as the operator sees it: closed by the switch, open, or wanted open but
// gone (a USB adapter pulled, a device not there yet) and waited for.
enum class LineState { Closed, Open, Waiting };

// The poll cycle: level readings alternate with queued commands while the receiver
// holds CTS; a watchdog restarts a receiver that falls silent. Owns the transmit
// timer `Senden` and the watchdog `totmann`; everything runs on the window thread.
// Clients see only what the receiver reported and how the line stands, and change
// it through ReceiverControl: nothing outside can set the link's state.
class ReceiverLink : public QObject {
    Q_OBJECT
public:
    ReceiverLink(SerialPort& port, EventLoop& loop);
    ~ReceiverLink() override;
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

    // The transmitter's pacing until the settings give another.
    static constexpr std::chrono::milliseconds design_send_interval{10};
    // After each status frame the link waits this long before the level phase resumes.
    static constexpr std::chrono::milliseconds status_pause{500};

    // The clock the link runs on, for clients that pace their own work by it.
    EventLoop& loop() const { return m_loop; }

    QString line_name() const { return m_port.line_name(); }
    bool is_open() const { return m_port.is_open(); }
    bool cts() const { return m_port.cts(); }
    SwitchColour switch_colour() const { return m_switch_colour; }
    LineState line_state() const { return m_line_state; }
    // The wall-clock time the line entered its state, for "Verbunden seit 14:02".
    QDateTime line_state_since() const { return m_line_state_since; }
    // The line's state in the operator's words, with the time of the last reply.
    QString line_words() const;
    // Why the line could not be opened last, or what is amiss with the line that stands,
    // in the operator's words; empty when nothing is.
    QString line_problem() const { return m_port.open_error(); }
    // Time since the receiver last answered anything; empty before its first reply.
    std::optional<std::chrono::nanoseconds> since_last_reply() const;
    // The receiver as it last reported itself: the status frame since the line opened
    // (empty before the first one) and the last level in dBµV.
    const std::optional<StatusFrame>& last_frame() const { return m_last_frame; }
    std::optional<double> last_level() const { return m_last_level; }

    // How long the line must stay quiet before a status frame shorter than a full one is
    // read: three character times at the port's baud rate, but no less than a USB
    // adapter's gap between chunks of input.
    std::chrono::milliseconds frame_quiet_period() const;

signals:
    // Any number of clients follow what the receiver reports and how the line stands.
    // A status frame is told twice: first to the clients that must act before it is shown
    // (the station list's locate), then to all; last_frame() holds it for both.
    void status_arrived(const zorvan::StatusFrame& frame);
    void status_decoded(const zorvan::StatusFrame& frame);
    void level_read(double level); // dBµV
    // The receiver is asked for its status on a line that is new to it (CTS rose, or the
    // line came back): the station list follows its answer again.
    void line_ready();
    void switch_colour_changed(zorvan::SwitchColour colour);
    void line_state_changed(zorvan::LineState state);
    // A command went out to the receiver; its status frame is awaited.
    void command_started(const QString& command);

private:
    // Clients act through the control; the checks that watch the cycle read through the probe.
    friend class ReceiverControl;
    friend class LinkProbe;

    // The link variables, in the receiver link's own vocabulary.
    struct LinkState {
        QString Buffer;               // all that was read at the last receive event
        QString sende;                // text still being transmitted
        int send_pos = 0;             // 1-based position of the next character of sende
        QString next_command;         // the last command queued; not cleared when sent
        bool command_pending = false; // a queued command waits for the command phase
        int totman = 0;               // watchdog ticks since it was last zeroed
    };

    // The operator's acts. None writes to the port: they queue for the next command phase.
    // Queue through these, not by setting the state, so the link knows a command is newer
    // than the one awaiting its status frame.
    void queue(const QString& command);  // next_command = command; command_pending = true
    void mark_pending();                 // command_pending = true; the last command goes again
    void restart_watchdog();             // totman = 0; totmann runs on from a full interval
    void start_senden();                 // the frequency entry starts the transmitter only
    void rs232_switch_click();           // opens or closes the port, or ends the waiting
    void set_send_interval(std::chrono::milliseconds interval);

    // The poll cycle's own procedures.
    void get_FST();
    void get_FRQ();
    void show_FRQ();
    void show_FST();
    void pause_seconds(double seconds);
    void on_serial_event(SerialEvent event);
    void senden_tick();
    void totmann_tick();

    void set_switch_colour(SwitchColour colour);
    void set_line_state(LineState state);
    void begin_line();
    void wait_for_line();
    void try_reopening();
    void ask_status_keeping_queue();
    void set_threshold(int threshold);
    void on_receive();
    void on_cts_changed();
    void read_status_frame();
    void read_level_reply();
    void frame_quiet_elapsed();
    void reply_arrived();
    // get_FRQ's sending of any text, leaving the queue alone: the watchdog and a line
    // that came back ask for the status without touching the operator's command.
    void send_command(const QString& command);
    bool text_under_way() const;

    static constexpr int full_frame_length = 13;

    LinkState m_state;
    SerialPort& m_port;
    EventLoop& m_loop;
    std::unique_ptr<Timer> m_senden;
    std::unique_ptr<Timer> m_totmann;
    std::unique_ptr<Timer> m_frame_quiet;       // single shot, restarted by each arrival
    std::unique_ptr<Timer> m_reconnect;         // looks for a line that is gone
    bool m_wants_open = false;                  // the operator's switch, whatever the device does
    bool m_line_returned = false;               // reopened by itself; its status frame is awaited
    LineState m_line_state = LineState::Closed;
    QDateTime m_line_state_since = QDateTime::currentDateTime();
    std::optional<std::chrono::nanoseconds> m_last_reply;
    bool m_queued_since_sent = false;           // a command was queued after get_FRQ sent one
    bool m_watchdog_fired_in_silence = false;   // no reply and no queue since the last firing
    bool m_command_answered = true;             // the last command sent has had its status frame
    QString m_last_sent;                        // that command, for the watchdog to repeat
    bool m_poll_when_sent = false;              // the level poll waits for "A01" to go out
    SwitchColour m_switch_colour = SwitchColour::PortClosed;
    std::optional<StatusFrame> m_last_frame;
    std::optional<double> m_last_level;
};

} // namespace zorvan
