// SPDX-License-Identifier: GPL-3.0-or-later
#include "network_serial_port.h"
#include "qt_event_loop.h"
#include "receiver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace zorvan {
namespace {

constexpr int wait_ms = 5000;

// Telnet and com port option codes as a server puts them on the wire.
namespace tn {
constexpr char iac = char(255), will = char(251), wont = char(252), do_ = char(253), dont = char(254), sb = char(250),
               se = char(240);
constexpr char com_port = char(44), binary = char(0), sga = char(3);
constexpr char notify_modemstate = char(107), cts_bit = char(0x10);
} // namespace tn

QByteArray bytes(std::initializer_list<char> list) { return QByteArray(list.begin(), qsizetype(list.size())); }

QByteArray com_answer(char code, const QByteArray& value)
{
    return bytes({tn::iac, tn::sb, tn::com_port, char(code + 100)}) + value + bytes({tn::iac, tn::se});
}

// A server on 127.0.0.1 that the test scripts: it takes one connection at a time and
// records what the client sends.
class ScriptedServer {
public:
    enum class Reading { Reads, Never };

    explicit ScriptedServer(Reading reading = Reading::Reads)
    {
        m_server.listen(QHostAddress::LocalHost);
        // A server that never reads closes its window after a few KiB.
        if (reading == Reading::Never) {
            const int small = 4096;
            ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, reading] {
            m_client.reset(m_server.nextPendingConnection());
            ++m_connections;
            if (reading == Reading::Never)
                m_client->setReadBufferSize(1);
            else
                QObject::connect(m_client.get(), &QTcpSocket::readyRead, [this] { m_received += m_client->readAll(); });
            if (m_greeting)
                m_greeting();
        });
    }

    QString url(const char* scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_server.serverPort()); }
    // Sent to every client as soon as it connects.
    void on_connect(std::function<void()> greeting) { m_greeting = std::move(greeting); }
    void send(const QByteArray& bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }
    void hang_up() { m_client->disconnectFromHost(); }
    // Sends `bytes` unless a good deal still waits to go out.
    void keep_sending(const QByteArray& bytes)
    {
        if (m_client && m_client->bytesToWrite() < 1024 * 1024)
            m_client->write(bytes);
    }
    quint16 port() const { return m_server.serverPort(); }
    // The client's end of the connection, as the kernel numbers it in this process.
    int client_descriptor() const
    {
        const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files);
        for (const QString& name : fds) {
            sockaddr_in local{};
            socklen_t length = sizeof local;
            const int fd = name.toInt();
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_family == AF_INET
                && ntohs(local.sin_port) == m_client->peerPort())
                return fd;
        }
        return -1;
    }
    int connections() const { return m_connections; }
    QByteArray& received() { return m_received; }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_client;
    std::function<void()> m_greeting;
    int m_connections = 0;
    QByteArray m_received;
};

// Asks for the line as the receiver link does, once in a while, until it opens.
bool open_within(NetworkSerialPort& port, int ms = wait_ms)
{
    return QTest::qWaitFor([&] { return port.set_open(true); }, ms);
}

// Opens a line whose server needs no settings and waits until it carries data.
bool goes_live(NetworkSerialPort& port)
{
    port.set_open(true);
    return QTest::qWaitFor([&] { return port.cts(); }, wait_ms);
}

struct Events {
    explicit Events(SerialPort& port)
    {
        port.on_event([this](SerialEvent event) { seen.push_back(event); });
    }
    int count(SerialEvent event) const { return int(std::count(seen.begin(), seen.end(), event)); }
    std::vector<SerialEvent> seen;
};

TEST(NetworkAddressTest, TakesTheTwoSchemesWithHostAndPortOnly)
{
    struct Case {
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {"rfc2217://shed.local:2001", true}, {"socket://192.168.1.5:3000", true},
        {"RFC2217://[::1]:2001/", true},     {"rfc2217://shed.local", false},
        {"socket://:3000", false},           {"telnet://shed:23", false},
        {"rfc2217://shed:70000", false},     {"socket://shed:3000/x", false},
        {"rfc2217://shed:2001?logging=debug", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString problem;
        EXPECT_EQ(NetworkAddress::parse(QString::fromLatin1(c.text), problem).has_value(), c.good);
        EXPECT_EQ(problem.isEmpty(), c.good);
    }
}

TEST(NetworkSerialPortTest, MalformedAddressNeverOpensAndSaysWhy)
{
    NetworkSerialPort port(QStringLiteral("rfc2217://shed"));
    EXPECT_FALSE(port.set_open(true));
    EXPECT_FALSE(port.is_open());
    EXPECT_TRUE(port.open_error().contains(QStringLiteral("HOST:PORT"))) << qPrintable(port.open_error());
}

TEST(NetworkSerialPortTest, RawLineCarriesDataBothWaysWithThresholdEventsAndTheInputLimit)
{
    ScriptedServer server;
    NetworkSerialPort port(server.url("socket"));
    Events events(port);
    EXPECT_TRUE(port.set_open(true)) << "the line opens at once, without CTS, while it connects";
    EXPECT_FALSE(port.cts());
    port.write("lost");
    // A raw line has no modem lines: CTS counts as held once it is connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count(SerialEvent::CtsChanged) == 1; }, wait_ms));
    EXPECT_TRUE(port.cts());
    EXPECT_EQ(port.line_name(), server.url("socket"));

    port.write("D01m3C01e");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.received() == "D01m3C01e"; }, wait_ms));

    port.set_threshold(3);
    server.send("L2");
    QTest::qWait(50);
    EXPECT_EQ(events.count(SerialEvent::Receive), 0);
    server.send("0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.count(SerialEvent::Receive) > 0; }, wait_ms));
    EXPECT_EQ(port.read_all(), "L20");

    QByteArray flood(3 * input_limit, 'x');
    flood.append("end");
    server.send(flood);
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.waiting() == input_limit && !port.read_all().isEmpty(); }, wait_ms));

    server.send("abc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.waiting() == 3; }, wait_ms));
    port.discard_input();
    EXPECT_EQ(port.waiting(), 0);
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);
}

TEST(NetworkSerialPortTest, RefusedConnectionIsAReasonNotAnOpening)
{
    quint16 closed_port = 0;
    {
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost);
        closed_port = gone.serverPort();
    }
    NetworkSerialPort port(QStringLiteral("socket://127.0.0.1:%1").arg(closed_port));
    Events events(port);
    EXPECT_TRUE(port.set_open(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    EXPECT_EQ(port.open_error(), QStringLiteral("Verbindung abgelehnt"));
    QTest::qWait(50);
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);
    // Retrying connects in the background: a server that is gone never shows as open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(port.set_open(true));
        QTest::qWait(50);
    }
    EXPECT_EQ(port.open_error(), QStringLiteral("Verbindung abgelehnt"));
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);
}

TEST(NetworkSerialPortTest, UnknownHostIsNamedSo)
{
    NetworkSerialPort port(QStringLiteral("socket://no-such-host.invalid:2001"));
    port.set_open(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.open_error() == QStringLiteral("Name unbekannt"); }, wait_ms))
        << qPrintable(port.open_error());
}

TEST(NetworkSerialPortTest, ServerHangingUpClosesTheLineOnceAndItOpensAgain)
{
    ScriptedServer server;
    NetworkSerialPort port(server.url("socket"));
    Events events(port);
    ASSERT_TRUE(goes_live(port));
    server.hang_up();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    QTest::qWait(50);
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 2);
    EXPECT_FALSE(port.cts());
    EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle hat getrennt"));

    ASSERT_TRUE(open_within(port));
    EXPECT_TRUE(port.cts());
    EXPECT_EQ(server.connections(), 2);
}

TEST(NetworkSerialPortTest, ServersDeviceFailureIsTheReasonAndNeverData)
{
    ScriptedServer server;
    server.on_connect([&] {
        server.send("Device open failure: Value or file not found\r\n");
        server.hang_up();
    });
    NetworkSerialPort port(server.url("socket"));
    Events events(port);
    port.set_threshold(1);
    // Asked again and again, as the link asks while it waits: the line never carries data.
    bool live = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            live = live || port.cts() || port.waiting() > 0;
            port.set_open(true);
            return port.open_error().contains(QStringLiteral("Device open failure"));
        },
        wait_ms))
        << qPrintable(port.open_error());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    EXPECT_FALSE(live);
    EXPECT_EQ(events.count(SerialEvent::Receive), 0);
    EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle meldet: Device open failure: Value or file not found"));
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(port.waiting(), 0);
}

// A server as ser2net answers: options offered, each setting acknowledged with its value.
void serve_com_port(ScriptedServer& server)
{
    server.on_connect([&] {
        server.send(bytes({tn::iac, tn::will, tn::sga, tn::iac, tn::do_, tn::sga, tn::iac, tn::do_, tn::binary,
                               tn::iac, tn::will, tn::binary, tn::iac, tn::do_, tn::com_port}));
    });
}

void acknowledge_line(ScriptedServer& server)
{
    server.send(com_answer(1, QByteArray("\x00\x00\x09\x60", 4)) + com_answer(2, "\x07") + com_answer(3, "\x03")
                + com_answer(4, "\x02"));
}

// Opens `line` (CTS=0) on the server's first connection and answers its settings.
void open_live(ScriptedServer& server, NetworkSerialPort& line)
{
    line.set_cts_required(false);
    line.set_open(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, wait_ms));
    acknowledge_line(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.cts(); }, wait_ms));
}

TEST(NetworkSerialPortTest, ComPortLineOpensOnceTheServerTookTheSettingsAndFollowsItsCts)
{
    for (const bool cts_required : {true, false}) {
        SCOPED_TRACE(cts_required ? "CTS=1" : "CTS=0");
        ScriptedServer server;
        serve_com_port(server);
        NetworkSerialPort port(server.url("rfc2217"));
        port.set_cts_required(cts_required);
        ASSERT_TRUE(port.set_settings(QStringLiteral("2400,e,7,2")));
        Events events(port);
        EXPECT_TRUE(port.set_open(true));
        port.write("Q");
        // SET-BAUDRATE 2400, then 7 data bits, even parity, 2 stop bits.
        const QByteArray baud = bytes({tn::iac, tn::sb, tn::com_port, char(1), char(0), char(0), char(9), char(0x60)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().contains(baud); }, wait_ms));
        EXPECT_TRUE(server.received().contains(bytes({tn::iac, tn::sb, tn::com_port, char(4), char(2)})));
        QTest::qWait(50);
        EXPECT_FALSE(port.cts()) << "no line before the server took the settings";

        acknowledge_line(server);
        if (!cts_required) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return port.cts(); }, wait_ms));
        }
        QTest::qWait(50);
        EXPECT_EQ(port.cts(), !cts_required);
        EXPECT_FALSE(server.received().contains('Q'));

        const QByteArray cts_up = bytes({tn::iac, tn::sb, tn::com_port, tn::notify_modemstate, tn::cts_bit, tn::iac, tn::se});
        server.send(cts_up);
        EXPECT_TRUE(QTest::qWaitFor([&] { return port.cts(); }, wait_ms));
        QTest::qWait(50);
        EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);

        server.received().clear();
        port.write(QByteArray("a\xff" "b"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.received() == QByteArray("a\xff\xff" "b"); }, wait_ms));
        port.discard_input();
        // PURGE-DATA, the receive buffer.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return server.received().endsWith(bytes({tn::iac, tn::sb, tn::com_port, char(12), char(1), tn::iac, tn::se})); },
            wait_ms));
    }
}

TEST(NetworkSerialPortTest, ComPortSettingsAreSentAgainOnEveryConnection)
{
    ScriptedServer server;
    serve_com_port(server);
    NetworkSerialPort port(server.url("rfc2217"));
    const QByteArray baud = bytes({tn::iac, tn::sb, tn::com_port, char(1), char(0), char(0), char(9), char(0x60)});
    for (int connection = 1; connection <= 2; ++connection) {
        port.set_open(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().count(baud) == connection; }, wait_ms));
        acknowledge_line(server);
        ASSERT_TRUE(open_within(port));
        server.hang_up();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    }
}

// The link discards before every poll. The server is asked to purge whenever it may
// still hold what the receiver sends; after a request answered in full it holds
// nothing, and the poll goes out alone.
TEST(NetworkSerialPortTest, DiscardPurgesTheServerWheneverItMayHoldInput)
{
    ScriptedServer server;
    serve_com_port(server);
    NetworkSerialPort port(server.url("rfc2217"));
    open_live(server, port);
    port.set_threshold(3);
    const QByteArray purge = bytes({tn::iac, tn::sb, tn::com_port, char(12), char(1), tn::iac, tn::se});

    struct Step {
        const char* what;
        const char* reply;
        const char* stray;
        bool purged;
    };
    const Step steps[] = {
        {"first discard on the connection", "", "", true},
        {"request answered in full", "L20", "", false},
        {"request left unanswered", "", "", true},
        {"more input after the answer", "L20", "x", true},
        {"answered again", "L20", "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        server.received().clear();
        if (*step.reply) {
            server.send(step.reply);
            ASSERT_TRUE(QTest::qWaitFor([&] { return port.waiting() == 3; }, wait_ms));
            port.read_all();
        }
        if (*step.stray) {
            server.send(step.stray);
            ASSERT_TRUE(QTest::qWaitFor([&] { return port.waiting() == 1; }, wait_ms));
        }
        port.discard_input();
        EXPECT_EQ(port.waiting(), 0);
        port.write("e");
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().endsWith('e'); }, wait_ms));
        EXPECT_EQ(server.received().contains(purge), step.purged) << server.received().toHex(' ').constData();
    }
}

TEST(NetworkSerialPortTest, ServerThatNeverTakesTheSettingsTimesOutButAWorkingLineStays)
{
    ScriptedServer silent;
    serve_com_port(silent);
    NetworkSerialPort port(silent.url("rfc2217"));
    Events events(port);
    port.set_open(true);

    ScriptedServer working;
    serve_com_port(working);
    NetworkSerialPort line(working.url("rfc2217"));
    open_live(working, line);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, 2 * wait_ms));
    EXPECT_EQ(port.open_error(), QStringLiteral("Zeitüberschreitung"));
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);
    QTest::qWait(100);
    EXPECT_TRUE(line.is_open());
}

// Through the receiver link: a refused connection is a device gone, waited for with the
// reason in the line's words.
TEST(NetworkSerialPortTest, LinkWaitsForARefusedLineNamingTheReason)
{
    quint16 closed_port = 0;
    {
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost);
        closed_port = gone.serverPort();
    }
    QtEventLoop loop;
    NetworkSerialPort port(QStringLiteral("rfc2217://127.0.0.1:%1").arg(closed_port));
    Receiver receiver(port, loop);
    const ReceiverLink& link = receiver.link();
    receiver.control().switch_port();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return link.line_state() == LineState::Waiting
                && link.line_words().contains(QStringLiteral("Verbindung abgelehnt"));
        },
        3000))
        << qPrintable(link.line_words());
    EXPECT_TRUE(link.line_words().contains(QStringLiteral("rfc2217://127.0.0.1:")));
    // The retries once a second never show the line open.
    QTest::qWait(1500);
    EXPECT_EQ(link.line_state(), LineState::Waiting);
}

int tcp_option(int fd, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, name, &value, &length);
    return value;
}

// A pulled cable or a crashed host sends nothing, not even a reset: the kernel must be
// told to give up on such a connection within seconds, quiet or not.
TEST(NetworkSerialPortTest, KernelWatchesTheConnectionForADeadServer)
{
    for (const char* scheme : {"socket", "rfc2217"}) {
        SCOPED_TRACE(scheme);
        ScriptedServer server;
        serve_com_port(server);
        NetworkSerialPort port(server.url(scheme));
        open_live(server, port);
        const int fd = server.client_descriptor();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(tcp_option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        const int quiet_limit_s = tcp_option(fd, IPPROTO_TCP, TCP_KEEPIDLE)
                                + tcp_option(fd, IPPROTO_TCP, TCP_KEEPCNT) * tcp_option(fd, IPPROTO_TCP, TCP_KEEPINTVL);
        EXPECT_GT(quiet_limit_s, 0);
        EXPECT_LE(quiet_limit_s, 10);
        const int unacknowledged_limit_ms = tcp_option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
        EXPECT_GT(unacknowledged_limit_ms, 0);
        EXPECT_LE(unacknowledged_limit_ms, 10'000);
    }
}

// A receiver silent behind a live server is no dead line: the server's end answers the
// probes (here sent every second, so the test need not wait out the real pause), and
// the link's watchdog, as on a local port, is what deals with the silence.
TEST(NetworkSerialPortTest, QuietServerThatIsStillThereKeepsTheLine)
{
    ScriptedServer server;
    NetworkSerialPort port(server.url("socket"));
    Events events(port);
    ASSERT_TRUE(goes_live(port));
    const int fd = server.client_descriptor();
    ASSERT_GE(fd, 0);
    for (const int option : {TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT}) {
        const int one = 1;
        ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, option, &one, sizeof one), 0);
    }
    QTest::qWait(3500);
    EXPECT_TRUE(port.cts());
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 1);
    EXPECT_EQ(server.connections(), 1);
}

// The kernel gives up on data the server leaves unacknowledged (here a server whose
// window stays shut; the limit shortened so the test need not wait it out): the line is
// a device gone, with the reason, and comes back once the server does.
TEST(NetworkSerialPortTest, ConnectionTheKernelGaveUpOnIsADeviceGoneWithTheReason)
{
    ScriptedServer server(ScriptedServer::Reading::Never);
    NetworkSerialPort port(server.url("socket"));
    Events events(port);
    ASSERT_TRUE(goes_live(port));
    const int fd = server.client_descriptor();
    ASSERT_GE(fd, 0);
    const int half_a_second = 500;
    ASSERT_EQ(::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &half_a_second, sizeof half_a_second), 0);

    // Written until the kernel holds data the server does not take, not only data on its way.
    const auto stuck = [fd] {
        int bytes = 0;
        ::ioctl(fd, TIOCOUTQ, &bytes);
        return bytes > 0;
    };
    bool stalled = false;
    for (int chunk = 0; chunk < 1000 && !stalled; ++chunk) {
        port.write(QByteArray(1024, 'x'));
        QTest::qWait(10);
        stalled = stuck() && (QTest::qWait(100), stuck());
    }
    ASSERT_TRUE(stalled);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle antwortet nicht mehr"));
    QTest::qWait(50);
    EXPECT_EQ(events.count(SerialEvent::CtsChanged), 2);
    ASSERT_TRUE(open_within(port));
    EXPECT_EQ(server.connections(), 2);
}

// A server may change its mind about an option, and each change is answered; one that
// does so without end and never reads what it is answered is dropped once a few KiB of
// answers wait, before the console's memory grows: whether one read draws them all, or
// they pile up read by read behind the kernel's buffer (made small here to fill fast).
TEST(NetworkSerialPortTest, ServerThatTogglesAnOptionAndNeverReadsIsDropped)
{
    const QByteArray toggle = bytes({tn::iac, tn::wont, tn::binary, tn::iac, tn::will, tn::binary});
    struct Case {
        const char* name;
        int toggles_a_turn;
    };
    const Case cases[] = {
        {"a burst", 40'000},
        {"a steady stream", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Reading::Never);
        serve_com_port(server);
        NetworkSerialPort port(server.url("rfc2217"));
        // A live line, which no connect limit ends.
        open_live(server, port);
        const int small = 4096;
        ASSERT_EQ(::setsockopt(server.client_descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        const QByteArray toggles = toggle.repeated(c.toggles_a_turn);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                server.keep_sending(toggles);
                return !port.is_open();
            },
            2 * wait_ms));
        EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle nimmt nichts mehr an"));
    }
}

// What the console writes itself is bounded as well: a server that stops reading is
// dropped once a few KiB wait behind the kernel's buffer (made small here to fill fast),
// long before the kernel would give up on it.
TEST(NetworkSerialPortTest, ServerThatStopsReadingIsDroppedOnceAFewKiBWait)
{
    ScriptedServer server(ScriptedServer::Reading::Never);
    NetworkSerialPort port(server.url("socket"));
    ASSERT_TRUE(goes_live(port));
    const int small = 4096;
    ASSERT_EQ(::setsockopt(server.client_descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            port.write(QByteArray(256, 'x'));
            return !port.is_open();
        },
        wait_ms));
    EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle nimmt nichts mehr an"));
}

// Stands in for the resolver: the host has these addresses, in this order.
NetworkSerialPort::HostLookup host_with(const QList<QHostAddress>& addresses)
{
    return [addresses](const QString&, QObject& context, std::function<void(const QHostInfo&)> found) {
        QMetaObject::invokeMethod(
            &context,
            [addresses, found] {
                QHostInfo host;
                host.setAddresses(addresses);
                found(host);
            },
            Qt::QueuedConnection);
    };
}

// A listening socket whose queue is full: the kernel drops every further attempt
// without a word, as a firewall does.
class SilentAddress {
public:
    SilentAddress(const char* address, quint16 port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        const auto* where = reinterpret_cast<const sockaddr*>(&at);
        m_bound = ::bind(m_listener, where, sizeof at) == 0 && ::listen(m_listener, 0) == 0
               && ::connect(m_filler, where, sizeof at) == 0;
    }
    ~SilentAddress()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    SilentAddress(const SilentAddress&) = delete;
    SilentAddress& operator=(const SilentAddress&) = delete;
    bool bound() const { return m_bound; }

private:
    int m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    bool m_bound = false;
};

TEST(NetworkSerialPortTest, EveryAddressOfTheHostIsTriedWithinTheConnectLimit)
{
    struct Case {
        const char* name;
        const char* first_address;
        bool first_silent;
    };
    const Case cases[] = {
        {"first address swallows the attempt", "127.0.0.2", true},
        {"first address refuses", "127.0.0.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        std::optional<SilentAddress> silent;
        if (c.first_silent) {
            silent.emplace(c.first_address, server.port());
            ASSERT_TRUE(silent->bound());
        }
        NetworkSerialPort port(QStringLiteral("socket://receiver.example:%1").arg(server.port()),
                               host_with({QHostAddress(QLatin1String(c.first_address)), QHostAddress::LocalHost}));
        QElapsedTimer clock;
        clock.start();
        port.set_open(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return port.cts(); }, 2 * wait_ms)) << qPrintable(port.open_error());
        EXPECT_LT(clock.elapsed(), wait_ms);
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST(NetworkSerialPortTest, HostWithoutAnyAddressIsNamedSo)
{
    NetworkSerialPort port(QStringLiteral("socket://receiver.example:2001"), host_with({}));
    port.set_open(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    EXPECT_EQ(port.open_error(), QStringLiteral("Name unbekannt"));
}

TEST(NetworkSerialPortTest, ServerRefusingTheComPortOptionIsNamedAtOnce)
{
    ScriptedServer server;
    server.on_connect([&] { server.send(bytes({tn::iac, tn::will, tn::binary, tn::iac, tn::dont, tn::com_port})); });
    NetworkSerialPort port(server.url("rfc2217"));
    port.set_open(true);
    // Well before the connect limit, which would only say that time ran out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, 2000));
    EXPECT_EQ(port.open_error(), QStringLiteral("Gegenstelle lehnt die COM-Port-Option ab"));
}

// The line stands with what the server set, and says what differs from what was asked.
TEST(NetworkSerialPortTest, ServerSettingTheLineOtherwiseIsNamedWhileTheLineStands)
{
    struct Case {
        const char* name;
        QByteArray answers;
        const char* named;
    };
    const QByteArray baud_2400 = com_answer(1, QByteArray("\x00\x00\x09\x60", 4));
    const Case cases[] = {
        {"as asked", baud_2400 + com_answer(2, "\x07") + com_answer(3, "\x03") + com_answer(4, "\x02"), ""},
        {"one stop bit for two", baud_2400 + com_answer(2, "\x07") + com_answer(3, "\x03") + com_answer(4, "\x01"),
         "Gegenstelle setzt 1 Stoppbit statt 2 Stoppbits"},
        {"another speed", com_answer(1, QByteArray("\x00\x00\x25\x80", 4)) + com_answer(2, "\x07")
                              + com_answer(3, "\x03") + com_answer(4, "\x02"),
         "Gegenstelle setzt 9600 Baud statt 2400 Baud"},
        {"eight bits without parity", baud_2400 + com_answer(2, "\x08") + com_answer(3, "\x01") + com_answer(4, "\x02"),
         "Gegenstelle setzt 8 Datenbits statt 7 Datenbits, Parität n statt Parität e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        serve_com_port(server);
        NetworkSerialPort port(server.url("rfc2217"));
        port.set_cts_required(false);
        ASSERT_TRUE(port.set_settings(QStringLiteral("2400,e,7,2")));
        port.set_open(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, wait_ms));
        server.send(c.answers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return port.cts(); }, wait_ms));
        EXPECT_EQ(port.open_error(), QString::fromUtf8(c.named));
    }
}

// The operator sees it beside the line's state; nothing stands there while the line connects.
TEST(NetworkSerialPortTest, LinkShowsTheServersOtherSettingBesideTheOpenLine)
{
    ScriptedServer server;
    serve_com_port(server);
    QtEventLoop loop;
    NetworkSerialPort port(server.url("rfc2217"));
    port.set_cts_required(false);
    Receiver receiver(port, loop);
    const ReceiverLink& link = receiver.link();
    receiver.control().switch_port();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections() == 1; }, wait_ms));
    EXPECT_EQ(link.line_state(), LineState::Open);
    EXPECT_FALSE(link.line_words().contains(u'(')) << "nothing amiss while it connects: " << qPrintable(link.line_words());
    server.send(com_answer(1, QByteArray("\x00\x00\x09\x60", 4)) + com_answer(2, "\x07") + com_answer(3, "\x03")
                + com_answer(4, "\x01"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.line_state() == LineState::Open && port.cts(); }, wait_ms));
    EXPECT_TRUE(link.line_words().contains(QStringLiteral("Gegenstelle setzt 1 Stoppbit statt 2 Stoppbits")))
        << qPrintable(link.line_words());
}

} // namespace
} // namespace zorvan
