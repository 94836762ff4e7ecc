// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qt_event_loop.h"
#include "receiver.h"
#include "rigctl_server.h"
#include "simulated_setup.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace zorvan {

// Real pseudo time: generous waits for a loaded machine.
inline constexpr int remote_wait_ms = 10000;

// The console's receiver with the simulated one behind it, on Qt's clock, and the
// server on a port the system chose.
struct RemoteRig {
    RemoteRig()
    {
        QString error;
        listening = server.listen(QString(), 0, error);
        EXPECT_TRUE(listening) << error.toStdString();
    }

    // Opens the line and waits for the receiver's first status frame.
    bool open_line()
    {
        receiver.control().switch_port();
        return QTest::qWaitFor([&] { return receiver.link().last_frame().has_value(); }, remote_wait_ms);
    }

    QtEventLoop loop;
    SimulatedSetup sim{loop};
    Receiver receiver{sim.line, loop};
    // What the server told the operator.
    QStringList reports;
    RigctlServer server{receiver, loop, [this](const QString& report) { reports << report; }};
    bool listening = false;
};

// A client on the wire: what it sends and what comes back, unchanged.
class WireClient {
public:
    explicit WireClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForConnected(remote_wait_ms);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& text) { m_socket.write(text); }
    // Everything that came until it holds `lines` line ends (or the wait ran out).
    QByteArray receive(int lines)
    {
        return receive_until([lines](const QByteArray& got) { return got.count('\n') >= lines; });
    }
    // Everything that came until `complete` holds for it, the server closed, or the wait ran out.
    QByteArray receive_until(const std::function<bool(const QByteArray&)>& complete)
    {
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                m_got += m_socket.readAll();
                return complete(m_got) || m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            remote_wait_ms);
        return std::exchange(m_got, {});
    }
    QByteArray ask(const QByteArray& line, int lines)
    {
        send(line);
        return receive(lines);
    }
    bool closed_by_server()
    {
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                               remote_wait_ms);
    }
    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_got;
};

} // namespace zorvan
