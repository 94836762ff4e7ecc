// SPDX-License-Identifier: GPL-3.0-or-later
// What a Hamlib client polling the console costs: a client asks "f", "m" and
// "l STRENGTH" 20 times a second each for 10 s against the simulated receiver in real
// time. Prints the answers per second, the answer latency (median, 99th percentile), the
// CPU this process spends per wall second, and the level readings per second of the poll
// cycle, against the same span without a client.
//
// Usage: rigctl_bench [SECONDS]   (10 by default)
//
// The client runs on a thread of its own; the CPU figure is the console's thread alone
// (link, server and the simulated receiver behind the line).

#include "poll_rate_span.h"
#include "qt_event_loop.h"
#include "receiver.h"
#include "rigctl_server.h"
#include "simulated_setup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

using zorvan::bench::measure;
using zorvan::bench::run_for;
using zorvan::bench::Span;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    zorvan::QtEventLoop loop;
    zorvan::SimulatedSetup sim(loop);
    sim.receiver.set_drifting(true);
    zorvan::Receiver receiver(sim.line, loop);
    zorvan::RigctlServer server(receiver, loop);
    QString error;
    if (!server.listen(QString(), 0, error)) {
        std::fprintf(stderr, "rigctl_bench: %s\n", qPrintable(error));
        return 1;
    }
    receiver.control().switch_port();
    run_for(3000);
    if (!receiver.link().last_frame()) {
        std::fprintf(stderr, "rigctl_bench: the receiver never answered\n");
        return 1;
    }

    // The console's own thread: the link, the server and the simulated receiver.
    const Span alone = measure(receiver.link(), seconds, [] {}, RUSAGE_THREAD);

    // The client runs on a thread of its own, as it would in a program of its own, so
    // its cost stays out of the console's figure.
    QThread client_thread;
    QObject client_side;
    client_side.moveToThread(&client_thread);
    client_thread.start();
    QTcpSocket* client = nullptr;
    QTimer* poller = nullptr;
    QElapsedTimer clock;
    clock.start();
    std::deque<qint64> asked;
    std::vector<double> latencies_ms;
    int answers = 0;
    QByteArray partial;
    // "f" and "l" answer one line, "m" two: each question's answer ends at its last line.
    std::deque<int> lines_due;
    const quint16 port = server.port();
    QMetaObject::invokeMethod(
        &client_side,
        [&] {
            client = new QTcpSocket;
            client->connectToHost(QStringLiteral("127.0.0.1"), port);
            client->waitForConnected(5000);
            QObject::connect(client, &QTcpSocket::readyRead, [&] {
                partial += client->readAll();
                for (qsizetype end; !lines_due.empty() && (end = partial.indexOf('\n')) >= 0;) {
                    partial.remove(0, end + 1);
                    if (--lines_due.front() > 0)
                        continue;
                    lines_due.pop_front();
                    latencies_ms.push_back(static_cast<double>(clock.nsecsElapsed() - asked.front()) / 1e6);
                    asked.pop_front();
                    ++answers;
                }
            });
            poller = new QTimer;
            poller->setTimerType(Qt::PreciseTimer);
            QObject::connect(poller, &QTimer::timeout, [&] {
                for (const auto& [question, lines] :
                     {std::pair{"f\n", 1}, std::pair{"m\n", 2}, std::pair{"l STRENGTH\n", 1}}) {
                    asked.push_back(clock.nsecsElapsed());
                    lines_due.push_back(lines);
                    client->write(question);
                }
            });
        },
        Qt::BlockingQueuedConnection);
    const Span polled = measure(
        receiver.link(), seconds,
        [&] { QMetaObject::invokeMethod(&client_side, [&] { poller->start(50); }, Qt::BlockingQueuedConnection); },
        RUSAGE_THREAD);
    QMetaObject::invokeMethod(
        &client_side,
        [&] {
            delete poller;
            delete client;
        },
        Qt::BlockingQueuedConnection);
    client_thread.quit();
    client_thread.wait();

    std::sort(latencies_ms.begin(), latencies_ms.end());
    const auto at = [&](double q) {
        return latencies_ms.empty() ? 0.0 : latencies_ms[static_cast<std::size_t>(q * (latencies_ms.size() - 1))];
    };
    std::printf("%d s each, client asking f, m and l STRENGTH 20 times a second\n", seconds);
    std::printf("answers per second     %8.1f\n", answers / static_cast<double>(seconds));
    std::printf("latency median         %8.3f ms\n", at(0.5));
    std::printf("latency 99th pct       %8.3f ms\n", at(0.99));
    std::printf("CPU per wall second    %8.4f with the client, %8.4f without\n", polled.cpu_per_second,
                alone.cpu_per_second);
    std::printf("level readings/s       %8.2f with the client, %8.2f without (%+.2f %%)\n",
                polled.readings_per_second, alone.readings_per_second,
                100.0 * (polled.readings_per_second - alone.readings_per_second) / alone.readings_per_second);
    return 0;
}
