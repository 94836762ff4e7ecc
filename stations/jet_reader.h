// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_station_file.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace zorvan {

// Reads an old station file in a process of its own, the program zorvan-jet-reader: libmdb
// is not made for damaged files and may loop, eat memory or crash on one. The reader runs
// under limits of CPU time, time on the clock and memory and a cap on what it gives back,
// and is killed when it overruns; then the file counts as damaged or unreadable, and the
// console goes on.
class JetReader {
public:
    // Measured: a million stations (a file of 48 MB) read in 3.0 s of CPU time, with a peak
    // of 453 MB of address space and an answer of 70 MB; 100,000 stations in 0.7 s. The
    // limits leave four times that and more for a slower machine, and stop a file libmdb
    // loops on after a few seconds whatever its size.
    static constexpr std::chrono::seconds cpu_base{2};
    static constexpr std::chrono::milliseconds cpu_per_mib{250};
    // A reader that waits instead of computing (a file on a network share that hangs) is
    // stopped on the clock; a busy machine gives the reader a small share of a core.
    static constexpr int clock_factor = 10;
    static constexpr qint64 memory_limit = qint64{2} * 1024 * 1024 * 1024;
    static constexpr qint64 answer_limit = qint64{256} * 1024 * 1024;

    // The CPU time a file of `size` bytes may take to read, and the time on the clock.
    static std::chrono::seconds cpu_limit(qint64 size);
    static std::chrono::seconds clock_limit(qint64 size);

    explicit JetReader(QString program);
    // The reader beside the program running, or where an installed console keeps it.
    static JetReader installed();

    // What the reader read from `path`; a reader that overran, crashed or broke off gives
    // an error naming the file, with `broke_off` set.
    JetStations read(const QString& path) const;

    // The reader's own side: what it read, as read() takes it back.
    static QByteArray encode(const JetStations& stations);

private:
    QString m_program;
};

} // namespace zorvan
