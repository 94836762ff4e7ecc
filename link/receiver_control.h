// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace zorvan {

class ReceiverLink;

// What every client may ask of the receiver: the panel's keys, the station list, the
// network server. Each request only queues its command for the poll cycle, the way a
// panel key does (the watchdog's silence count restarts, the command waits for the
// next command phase); the newest request wins, whoever made it. Each queued request is
// announced, so a client can tell when another one has taken the receiver over.
class ReceiverControl : public QObject {
    Q_OBJECT
public:
    explicit ReceiverControl(ReceiverLink& link) : m_link(link) {}

    // Direct frequency entry: the kHz text goes out as given, a comma as a point.
    void tune(const QString& khz_text);
    void set_mode(int digit);
    void set_bandwidth(int digit);
    void set_mode_and_bandwidth(int mode_digit, int bandwidth_digit);
    // As the up key, which leaves the watchdog's count running.
    void step_up();
    void step_down();
    void set_step(const QString& step_text);
    // False for a name that is no AGC setting: nothing is queued then.
    bool set_agc(const QString& name);
    void call_channel(const QString& channel);
    void store_channel(const QString& channel);
    // Tunes to a station: frequency, mode and bandwidth in one command. As a move in the
    // station list, which leaves the watchdog's count running.
    void tune_station(const QString& khz_text, const QString& mode, const QString& bandwidth);
    // The last command queued goes out again.
    void repeat_last();
    // The operator's acts on the line itself: a key that restarts the watchdog's count
    // without a command of its own, the frequency entry starting the transmitter, and
    // the port switch (opens or closes the port, or ends the waiting).
    void restart_watchdog();
    void start_sending();
    void switch_port();
    // The transmitter's pacing, from the settings at start-up.
    void set_send_interval(std::chrono::milliseconds interval);

    // The memory channel the operator works with: the panel's channel box keeps it up
    // to date, another client chooses one through choose_channel.
    QString channel() const { return m_channel; }
    void note_channel(const QString& channel) { m_channel = channel; }
    void choose_channel(const QString& channel);

signals:
    void channel_chosen(const QString& channel);
    // Every request that queues a command, whoever made it: a scan ends when another
    // client takes the receiver over.
    void request_queued();

private:
    // Restarts the watchdog's count, then queues.
    void queue(const QString& command);
    void queue_keeping_watchdog(const QString& command);

    ReceiverLink& m_link;
    QString m_channel;
};

} // namespace zorvan
