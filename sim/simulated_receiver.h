// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "band.h"
#include "event_loop.h"
#include "receiver_side.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace zorvan {

// The receiver's side of the command language: it reads the console's characters one
// by one, keeps the receiver's state and answers in the wire format after a short
// latency. Whatever it cannot read it ignores, and it finds its footing again at the
// next "C01", "e", "A01" or "D01".
class SimulatedReceiver {
public:
    struct Memory {
        double frequency_khz = 0.0;
        QChar mode;
        QChar bandwidth;
    };

    SimulatedReceiver(ReceiverSide& side, EventLoop& loop);
    ~SimulatedReceiver();
    SimulatedReceiver(const SimulatedReceiver&) = delete;
    SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;

    // One character from the console (the line's on_transmit feeds it).
    void receive(char c);

    double frequency_khz() const { return static_cast<double>(m_frequency) / 100.0; }
    QChar mode() const { return m_mode; }
    QChar bandwidth() const { return m_bandwidth; }
    QChar agc() const { return m_agc; }
    double step_khz() const { return static_cast<double>(m_step) / 100.0; }
    std::optional<Memory> memory(int channel) const;

    // Kept to what the receiver itself accepts; false leaves the state as it was.
    bool set_frequency_khz(double khz);
    bool set_mode(QChar digit);
    bool set_bandwidth(QChar digit);

    // The status frame the receiver would send now.
    QString status_frame() const;
    // The number the next level reply carries (twice it is the level in dBµV).
    int level() const;

    void set_reply_latency(std::chrono::milliseconds latency) { m_latency = latency; }
    // Fixes the level reply's number (0..63) and stops any drift or band.
    void set_level(int n);
    // A few stations that fade; the level follows how near the tuning is to one.
    void set_drifting(bool drifting) { m_source = drifting ? LevelSource::Drifting : LevelSource::Fixed; }
    // The level is the band's at the tuning, plus a little noise.
    void set_band(Band band);

    // Faults. A silent receiver still obeys its commands; only its replies are lost.
    void set_silent(bool silent) { m_silent = silent; }
    void send_garbage(const QByteArray& bytes) { m_side.send(bytes); }
    void cut_next_frame(int chars) { m_cut = chars; }
    void split_next_frame(int first_part, std::chrono::milliseconds gap);
    void delay_next_reply(std::chrono::milliseconds extra) { m_extra_delay = extra; }

private:
    struct Reply {
        std::chrono::nanoseconds due;
        QByteArray data;
    };
    struct Split {
        int first_part = 0;
        std::chrono::milliseconds gap{0};
    };

    void receive_outside_command(char c);
    void receive_in_command(char c);
    void obey(const QByteArray& body);
    void answer_status();
    void answer_level();
    std::chrono::nanoseconds reply_time();
    void queue_reply(std::chrono::nanoseconds due, QByteArray data);
    void send_due_replies();
    void arm();
    int drifting_level() const;
    int band_level() const;
    int with_jitter(double level) const;

    bool set_step(std::int64_t hundredths);
    bool tune(std::int64_t hundredths);
    void call(int channel);
    void store(int channel);

    // One handler a command letter; each ignores a value the receiver would refuse.
    void obey_mode(const QByteArray& arg);
    void obey_bandwidth(const QByteArray& arg);
    void obey_agc(const QByteArray& arg);
    void obey_step_up(const QByteArray& arg);
    void obey_step_down(const QByteArray& arg);
    void obey_step(const QByteArray& arg);
    void obey_frequency(const QByteArray& arg);
    void obey_call(const QByteArray& arg);
    void obey_store(const QByteArray& arg);

    ReceiverSide& m_side;
    EventLoop& m_loop;
    std::unique_ptr<Timer> m_reply_timer;

    // Frequency and step in hundredths of a kHz, the receiver's 10 Hz resolution.
    std::int64_t m_frequency = 945000;
    std::int64_t m_step = 100;
    QChar m_mode = u'1';
    QChar m_bandwidth = u'5';
    QChar m_agc = u'1';
    std::array<std::optional<Memory>, 100> m_memory{};

    QByteArray m_tail;
    QByteArray m_body;
    bool m_in_command = false;

    std::chrono::milliseconds m_latency{5};
    std::vector<Reply> m_replies;

    enum class LevelSource { Fixed, Drifting, Band };
    int m_level = 20;
    LevelSource m_source = LevelSource::Fixed;
    Band m_band;
    // Seeded alike every time, so a demo or a test run repeats itself.
    mutable std::mt19937 m_random{4711};

    bool m_silent = false;
    std::optional<int> m_cut;
    std::optional<Split> m_split;
    std::optional<std::chrono::milliseconds> m_extra_delay;
};

} // namespace zorvan
