// SPDX-License-Identifier: GPL-3.0-or-later
#include "network_serial_port.h"
#include "pty_receiver.h"
#include "qt_event_loop.h"
#include "receiver.h"
#include "simulated_receiver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zorvan {
namespace {

const QString ser2net_program = QStringLiteral("/usr/sbin/ser2net");
// The link retries once a second; ser2net starts within that.
constexpr int wait_ms = 8000;

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Debian's ser2net serving `device` on 127.0.0.1 with a line of its own (9600n81), so
// whatever the receiver's line becomes came from the console.
class Ser2net {
public:
    Ser2net(const QString& accepter, const QString& device) : m_port(free_port())
    {
        QFile config(m_dir.filePath(QStringLiteral("ser2net.yaml")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("connection: &receiver\n"
                                    "  accepter: %1,127.0.0.1,%2\n"
                                    "  connector: serialdev,%3,9600n81,local\n")
                         .arg(accepter)
                         .arg(m_port)
                         .arg(device)
                         .toUtf8());
    }
    ~Ser2net() { stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    bool start()
    {
        m_process.start(ser2net_program, {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"),
                                          m_dir.filePath(QStringLiteral("ser2net.yaml")), QStringLiteral("-P"),
                                          m_dir.filePath(QStringLiteral("ser2net.pid"))});
        return m_process.waitForStarted(wait_ms);
    }
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(wait_ms);
    }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    quint16 m_port;
    QProcess m_process;
};

// The receiver on a pseudo-terminal, ser2net in front of it, the console's link over the
// network; everything in real time.
class Ser2netLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(ser2net_program).isExecutable())
            GTEST_SKIP() << "ser2net is not installed (scripts/setup.sh installs it)";
        QString error;
        ASSERT_TRUE(pty.open(error)) << qPrintable(error);
        pty.on_receive([this](char c) { receiver.receive(c); });
    }

    // The console reaches the receiver, commands it, and is back by itself after
    // ser2net was killed and started again.
    void polls_commands_and_reconnects(const char* scheme, const QString& accepter)
    {
        Ser2net server(accepter, pty.device_path());
        ASSERT_TRUE(server.start());
        NetworkSerialPort port(QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.port()));
        // ser2net in front of a pseudo-terminal reports CTS low.
        port.set_cts_required(false);
        ASSERT_TRUE(port.set_settings(QStringLiteral("2400,e,7,2")));
        Receiver console(port, loop);
        int levels = 0;
        int frames = 0;
        QObject::connect(&console.link(), &ReceiverLink::level_read, [&] { ++levels; });
        QObject::connect(&console.link(), &ReceiverLink::status_decoded, [&] { ++frames; });
        console.control().switch_port();
        ASSERT_TRUE(QTest::qWaitFor([&] { return levels >= 3; }, wait_ms)) << qPrintable(console.link().line_words());

        const int frames_before = frames;
        console.control().set_mode(3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return receiver.mode() == u'3' && frames > frames_before; }, wait_ms));

        server.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return console.link().line_state() == LineState::Waiting; }, wait_ms));
        ASSERT_TRUE(server.start());
        const int levels_before = levels;
        EXPECT_TRUE(QTest::qWaitFor([&] { return levels >= levels_before + 3; }, wait_ms))
            << qPrintable(console.link().line_words());
        EXPECT_EQ(console.link().line_state(), LineState::Open);
    }

    PtyReceiver pty;
    QtEventLoop loop;
    SimulatedReceiver receiver{pty, loop};
};

TEST_F(Ser2netLineTest, ComPortLinePollsCommandsSetsTheLineAndReconnects)
{
    polls_commands_and_reconnects("rfc2217", QStringLiteral("telnet(rfc2217),tcp"));
    // The receiver's line as ser2net set it from the console's settings (a pseudo-terminal
    // keeps 8 bits without parity, so only speed and stop bits can show).
    const int fd = ::open(qPrintable(pty.device_path()), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios line{};
    ASSERT_EQ(::tcgetattr(fd, &line), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&line), speed_t(B2400));
    EXPECT_TRUE(line.c_cflag & CSTOPB);
}

TEST_F(Ser2netLineTest, RawLinePollsCommandsAndReconnects)
{
    polls_commands_and_reconnects("socket", QStringLiteral("tcp"));
}

// A ser2net port served as plain telnet, without the com port option: the console says
// so while it waits, instead of running out of time on every attempt.
TEST_F(Ser2netLineTest, ComPortLineOnAPortWithoutTheOptionNamesTheRefusal)
{
    Ser2net server(QStringLiteral("telnet,tcp"), pty.device_path());
    ASSERT_TRUE(server.start());
    NetworkSerialPort port(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
    Receiver console(port, loop);
    console.control().switch_port();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return console.link().line_state() == LineState::Waiting
                && console.link().line_words().contains(QStringLiteral("lehnt die COM-Port-Option ab"));
        },
        wait_ms))
        << qPrintable(console.link().line_words());
}

} // namespace
} // namespace zorvan
