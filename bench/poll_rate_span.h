// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "receiver_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>

// What the benchmarks that run the poll cycle in real time measure alike: the CPU this
// process spends, and the level readings per second over a span of the event loop.
namespace zorvan::bench {

inline rusage usage_of(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage;
}

// `who` is RUSAGE_SELF for the whole process, or RUSAGE_THREAD for the calling thread
// alone (the console's, when a benchmark runs its client on a thread of its own).
inline double cpu_seconds(int who = RUSAGE_SELF)
{
    const rusage usage = usage_of(who);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for `ms` milliseconds.
inline void run_for(int ms)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Runs the event loop until the link has read `count` levels; false if `limit` passed first.
inline bool wait_for_readings(const ReceiverLink& link, int count, std::chrono::milliseconds limit)
{
    int readings = 0;
    const auto counting = QObject::connect(&link, &ReceiverLink::level_read, [&] { ++readings; });
    QElapsedTimer waited;
    waited.start();
    while (readings < count && std::chrono::milliseconds(waited.elapsed()) < limit)
        run_for(100);
    QObject::disconnect(counting);
    return readings >= count;
}

struct Span {
    double readings_per_second = 0;
    double cpu_per_second = 0;
    // Voluntary context switches: the times the loop slept and was woken.
    double wakeups_per_reading = 0;
};

// Level readings and CPU over `seconds` of whatever `during` starts meanwhile.
template <class During>
Span measure(const ReceiverLink& link, int seconds, During during, int who = RUSAGE_SELF)
{
    int readings = 0;
    const auto counting = QObject::connect(&link, &ReceiverLink::level_read, [&] { ++readings; });
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpu_seconds(who);
    const long switches = usage_of(who).ru_nvcsw;
    during();
    run_for(seconds * 1000);
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    QObject::disconnect(counting);
    const double woken = static_cast<double>(usage_of(who).ru_nvcsw - switches);
    return {readings / elapsed, (cpu_seconds(who) - cpu) / elapsed, readings > 0 ? woken / readings : 0};
}

} // namespace zorvan::bench
