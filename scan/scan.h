// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol.h"
#include "receiver_link.h"
#include "scan_types.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace zorvan {

class ReceiverControl;

// The scan: one more client of the receiver. It tunes one channel after the other
// through the control, the way a panel key or a move in the station list would, and
// judges each from the level readings that follow the channel's status frame. It sets
// no timer of its own: every step is driven by what the link reports, so a step costs
// what the line costs.
//
// A channel is judged once its dwell has passed since its status frame and at least two
// level readings have come after that frame; its level is the strongest of them, and it
// is busy at or above the threshold. Then the next channel is queued at once. Only a
// frame at the channel's frequency (to 10 Hz) is its frame: after one from elsewhere the
// channel is tuned again, and skipped with a message when the receiver still does not
// go there.
//
// On a busy channel "anhalten" stops until resume(); "halten" stays for the hold time,
// or less when the signal is gone: the level read below the threshold for a whole
// second (a carrier that has gone off the air, not one that merely fades for a reading
// or two); "nur messen" never stays.
//
// Any other client's request stops the scan at once and leaves the receiver where that
// request put it. A line that leaves Open pauses the scan; once the line is back and
// the receiver has been asked for its status, the current channel is tuned again, or a
// hold goes on: a channel is judged once a pass.
class Scan : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Stopped, Holding, Paused };
    using UtcClock = std::function<QDateTime()>;

    Scan(const ReceiverLink& link, ReceiverControl& control, UtcClock clock);

    // Empty when the scan started; else why not, in German, and nothing started.
    QString start(std::vector<ScanChannel> channels, const ScanSettings& settings);
    void stop();
    // "Weiter": from a busy channel to the next one, or after a stop back to the channel
    // the scan was on.
    void resume();

    State state() const { return m_state; }
    // -1 while idle.
    int current_index() const { return m_state == State::Idle ? -1 : m_index; }
    int channel_count() const { return static_cast<int>(m_channels.size()); }
    // Counted from 1.
    int pass() const { return m_pass; }
    // Over the channels judged since the start, by the time each took from its tuning
    // to its judgement (holds and pauses left out); 0 before the first.
    double channels_per_minute() const;
    const std::vector<ScanChannel>& channels() const { return m_channels; }

    // The shortest dwell the scan can honour: the half-second pause after the status
    // frame, then two level readings, each the transmitter's pacing before the request
    // "e" goes out plus four characters on the line (the request and the 3-character
    // reply), a character being 11 bits at the baud rate:
    //     500 ms + 2 × (send_interval + 4 × 11 / baud)
    // rounded down to whole milliseconds; the receiver's own answer time only adds to it,
    // so the two readings never come before it.
    static std::chrono::milliseconds minimum_dwell(int baud, std::chrono::milliseconds send_interval);

signals:
    void state_changed(zorvan::Scan::State state);
    void channel_started(int index);
    // One for each channel in each pass.
    void reading(const zorvan::ScanReading& reading);
    void message(const QString& german_text);
    void finished();

private:
    // Where the current channel stands.
    enum class Phase {
        Queued,        // its command waits for the command phase
        AwaitingFrame, // its command went out; its status frame is awaited
        Dwelling,      // listening after the frame
        Judged,
    };

    void on_command_started(const QString& command);
    void on_status(const StatusFrame& frame);
    void on_level(double level);
    void on_line_state(LineState line);
    void on_line_ready();
    void on_request_queued();

    const ScanChannel& current() const;
    void tune_current();
    void queue_tuning();
    void retune(const StatusFrame& frame);
    void dwell(double level);
    void judge();
    void hold(double level);
    void next_channel();
    // Moves on to the next channel (and pass); false when the last pass is done.
    bool advance();
    void finish();
    void back_on_line();
    void set_state(State state);
    std::chrono::nanoseconds now() const;

    const ReceiverLink& m_link;
    ReceiverControl& m_control;
    UtcClock m_clock;

    std::vector<ScanChannel> m_channels;
    ScanSettings m_settings;
    State m_state = State::Idle;
    Phase m_phase = Phase::Judged;
    int m_index = 0;
    int m_pass = 1;
    QString m_command;               // the current channel's command, as the link reports it
    bool m_queuing_own = false;      // the control's announcement is the scan's own request
    int m_retunings = 0;             // the current channel tuned again after a frame from elsewhere

    std::chrono::nanoseconds m_step_started{0};
    std::optional<StatusFrame> m_frame;
    std::chrono::nanoseconds m_frame_at{0};
    int m_readings = 0;
    double m_strongest = 0.0;

    std::chrono::nanoseconds m_hold_started{0};
    std::optional<std::chrono::nanoseconds> m_below_since;

    int m_steps = 0;
    std::chrono::nanoseconds m_step_time{0};
};

} // namespace zorvan
