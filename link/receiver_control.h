#pragma once

#include <QString>

namespace zorvan {

class ReceiverLink;

// What every client may ask of the receiver: the panel's keys, the station list, the
// network server. Each request only queues its command for the poll cycle, the way a
// panel key does (the watchdog's silence count restarts, the command waits for the
// next command phase); the newest request wins, whoever made it.
class ReceiverControl {
public:
    explicit ReceiverControl(ReceiverLink& link) : m_link(link) {}

    // Direct frequency entry: the kHz text goes out as given, a comma as a point.
    void tune(const QString& khz_text);
    void set_mode(int digit);
    void set_bandwidth(int digit);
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
    void request_status();
    // The last command queued goes out again.
    void repeat_last();

private:
    void queue(const QString& command);

    ReceiverLink& m_link;
};

} // namespace zorvan
