// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <vector>

namespace zorvan {

// One channel a scan listens to. A station of the list is tuned with its own mode and
// bandwidth (the station command); a channel of a frequency range keeps the receiver's
// mode and bandwidth (the direct frequency command).
struct ScanChannel {
    qint64 frequency_hz = 0;
    bool station = false;
    QString mode;      // the station's mode and bandwidth as the list keeps them
    QString bandwidth;
    QString name;      // from the list or the schedule; may be empty
};

// What the scan does on a busy channel.
enum class ScanAction {
    Stop,    // "anhalten": stays until the operator goes on
    Hold,    // "halten": stays for the hold time, or until the signal stays gone that long
    Measure, // "nur messen": never stays
};

struct ScanSettings {
    double threshold = 40.0;             // dBµV; a level at or above it is busy
    std::chrono::milliseconds dwell{0};  // after the status frame; below the minimum counts as the minimum
    ScanAction on_signal = ScanAction::Stop;
    std::chrono::seconds hold{5};
    int passes = 1;                      // 0: endless
};

// One channel's result in one pass: the strongest level read on it after it settled.
struct ScanReading {
    int index = 0;           // into the scan's channels
    int pass = 1;            // counted from 1
    qint64 frequency_hz = 0;
    char mode = 0;           // the key digits the receiver reported on that channel; 0 for none
    char bandwidth = 0;
    double level = 0.0;      // dBµV
    bool busy = false;
    QDateTime utc;
};

} // namespace zorvan
