// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_event_loop.h"
#include "qt_serial_port.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zorvan {
namespace {

// Real pseudo-terminal I/O: generous, since a loaded machine may be slow to deliver.
constexpr int wait_ms = 5000;

// The far end of a line: the test holds the master side, the port opens the slave path.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        int slave = -1;
        std::array<char, 128> name{};
        if (::openpty(&m_master, &slave, name.data(), nullptr, nullptr) != 0)
            return;
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slave_path = QString::fromLocal8Bit(name.data());
    }
    ~PseudoTerminal() { hang_up(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString slave_path() const { return m_slave_path; }

    void send(const QByteArray& data) const
    {
        ASSERT_EQ(::write(m_master, data.constData(), data.size()), data.size());
    }

    // Sends as much of `data` as the line's buffer takes now; returns how much that was.
    qsizetype send_some(const QByteArray& data) const
    {
        const ssize_t n = ::write(m_master, data.constData(), data.size());
        return n > 0 ? n : 0;
    }

    // What the port sent, once `count` characters came or the wait ran out.
    QByteArray receive(qsizetype count) const
    {
        QByteArray got;
        // The caller compares what came; a short answer shows what was missing.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                std::array<char, 256> chunk{};
                const ssize_t n = ::read(m_master, chunk.data(), chunk.size());
                if (n > 0)
                    got.append(chunk.data(), n);
                return got.size() >= count;
            },
            wait_ms));
        return got;
    }

    // The slave's line settings, as the master sees them.
    termios line() const
    {
        termios settings{};
        ::tcgetattr(m_master, &settings);
        return settings;
    }

    void hang_up()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_slave_path;
};

class QtSerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slave_path().isEmpty()) << "no pseudo-terminal";
        port.set_device_path(pty.slave_path());
        port.on_event([this](SerialEvent event) { events.push_back(event); });
    }

    // Characters from the far end have come through once `count` of them wait.
    bool arrived(int count) { return QTest::qWaitFor([&] { return port.waiting() >= count; }, wait_ms); }

    PseudoTerminal pty;
    QtSerialPort port;
    std::vector<SerialEvent> events;
};

TEST(QtSerialPortNames, NumberedPortOrDevicePath)
{
    struct Case {
        std::int16_t number;
        QString path;
        QString line_name;
        QString device;
    };
    const std::vector<Case> cases{
        {1, {}, "COM1", "/dev/ttyS0"},
        {3, {}, "COM3", "/dev/ttyS2"},
        {3, "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {0, {}, "COM0", {}},
    };
    for (const Case& c : cases) {
        QtSerialPort port;
        port.set_port_number(c.number);
        port.set_device_path(c.path);
        EXPECT_EQ(port.line_name(), c.line_name) << c.number << " " << c.path.toStdString();
        EXPECT_EQ(port.device(), c.device) << c.number << " " << c.path.toStdString();
    }
}

TEST(QtSerialPortSettings, StartsAtTheDesignValues)
{
    const QtSerialPort port;
    EXPECT_EQ(port.port_number(), 1);
    EXPECT_EQ(port.settings(), "2400,e,7,2");
    EXPECT_EQ(port.threshold(), 0);
    EXPECT_FALSE(port.is_open());
    EXPECT_FALSE(port.cts());
}

TEST(QtSerialPortSettings, TakesLineTextsAndRefusesTheRest)
{
    struct Case {
        QString text;
        bool taken;
        QString reads_back;
    };
    const QString kept = "9600,n,8,1";
    const std::vector<Case> cases{
        {"2400,e,7,2", true, "2400,e,7,2"},
        {"300,O,5,1", true, "300,o,5,1"},
        {"19200,m,6,2", true, "19200,m,6,2"},
        {"115200,s,8,1", true, "115200,s,8,1"},
        {" 4800 , e , 7 , 2 ", true, "4800,e,7,2"},
        {"", false, kept},
        {"oops...data not in file!,e,7,2", false, kept},
        {"abc,e,7,2", false, kept},
        {"0,e,7,2", false, kept},
        {"-2400,e,7,2", false, kept},
        {"2400.5,e,7,2", false, kept},
        {"2400,x,7,2", false, kept},
        {"2400,ee,7,2", false, kept},
        {"2400,,7,2", false, kept},
        {"2400,e,4,2", false, kept},
        {"2400,e,9,2", false, kept},
        {"2400,e,7,0", false, kept},
        {"2400,e,7,3", false, kept},
        // termios cannot send one and a half stop bits.
        {"2400,e,7,1.5", false, kept},
        {"2400,e,7", false, kept},
        {"2400,e,7,2,1", false, kept},
    };
    for (const Case& c : cases) {
        QtSerialPort port;
        ASSERT_TRUE(port.set_settings(kept));
        EXPECT_EQ(port.set_settings(c.text), c.taken) << c.text.toStdString();
        EXPECT_EQ(port.settings(), c.reads_back) << c.text.toStdString();
    }
}

TEST(QtSerialPortOpening, LineThatCannotBeOpenedStaysClosed)
{
    for (const QString& path : {QString("/dev/zorvan-no-such-line"), QString("/dev/null")}) {
        QtSerialPort port;
        port.set_device_path(path);
        int raised = 0;
        port.on_event([&](SerialEvent) { ++raised; });

        EXPECT_FALSE(port.set_open(true)) << path.toStdString();
        EXPECT_FALSE(port.is_open()) << path.toStdString();
        EXPECT_FALSE(port.cts()) << path.toStdString();
        port.write("C01");
        port.discard_input();
        EXPECT_EQ(port.waiting(), 0);
        EXPECT_TRUE(port.read_all().isEmpty());
        EXPECT_EQ(raised, 0);
    }

    QtSerialPort unnumbered;
    unnumbered.set_port_number(0);
    EXPECT_FALSE(unnumbered.set_open(true));
    EXPECT_FALSE(unnumbered.is_open());
}

TEST_F(QtSerialPortOnPty, CharactersTravelBothWaysUnchanged)
{
    ASSERT_TRUE(port.set_open(true));
    ASSERT_TRUE(port.is_open());

    // Carriage returns, NUL and the XON/XOFF codes pass as they are: a raw line, no
    // flow control.
    const QByteArray out("C01\r\n\x11\x13\0\xff", 9);
    for (const char c : out)
        port.write(QByteArray(1, c));
    EXPECT_EQ(pty.receive(out.size()), out);

    const QByteArray in("0145702\r\x13\x11\0\xfe", 11);
    pty.send(in);
    ASSERT_TRUE(arrived(in.size()));
    EXPECT_EQ(port.read_all(), in);
    EXPECT_EQ(port.waiting(), 0);
    EXPECT_TRUE(port.read_all().isEmpty());
}

// Writes go to the driver at once while it has room; what it cannot take waits in the
// port, and later writes queue behind it rather than overtake it.
TEST_F(QtSerialPortOnPty, WritesBeyondTheDriversRoomArriveWholeAndInOrder)
{
    ASSERT_TRUE(port.set_open(true));
    QByteArray first;
    for (int i = 0; i < 64 * 1024; ++i)
        first.append(static_cast<char>('a' + i % 26));
    const QByteArray second("C01");
    port.write(first);
    // The far end takes a little, so the driver has room again while the port still
    // holds the rest of the first text.
    QByteArray got = pty.receive(1);
    port.write(second);
    got += pty.receive(first.size() + second.size() - got.size());
    ASSERT_EQ(got.size(), first.size() + second.size());
    EXPECT_TRUE(got == first + second) << "the texts came mixed up";
}

TEST_F(QtSerialPortOnPty, SettingsReachTheLine)
{
    // A pseudo-terminal keeps speed, stop bits and flow control; it forces 8 data bits
    // without parity, so those cannot be seen here.
    ASSERT_TRUE(port.set_open(true));
    termios line = pty.line();
    EXPECT_EQ(::cfgetospeed(&line), speed_t{B2400});
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u) << "no software flow control";

    ASSERT_TRUE(port.set_settings("9600,n,8,1"));
    line = pty.line();
    EXPECT_EQ(::cfgetospeed(&line), speed_t{B9600}) << "changed on the open line";
    EXPECT_EQ(line.c_cflag & CSTOPB, 0u);
}

TEST_F(QtSerialPortOnPty, ReceiveEventWheneverCharactersArriveAndEnoughWait)
{
    port.set_threshold(3);
    ASSERT_TRUE(port.set_open(true));

    pty.send("AB");
    ASSERT_TRUE(arrived(2));
    EXPECT_TRUE(events.empty()) << "two characters wait, three are asked for";

    pty.send("C");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, wait_ms));
    EXPECT_EQ(events[0], SerialEvent::Receive);

    pty.send("D");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, wait_ms));
    EXPECT_EQ(events[1], SerialEvent::Receive);
    EXPECT_EQ(port.read_all(), "ABCD");

    port.set_threshold(0);
    pty.send("EFGH");
    ASSERT_TRUE(arrived(4));
    EXPECT_EQ(events.size(), 2u) << "threshold 0 raises no receive event";
}

TEST_F(QtSerialPortOnPty, HandlerThatWaitsInsideAnEventStillGetsTheNextOne)
{
    // As after a status frame: the handler waits half a second, letting events run, and
    // the reply to a command begun inside that wait comes back meanwhile.
    QtEventLoop loop;
    port.set_threshold(3);
    int depth = 0;
    int nested = 0;
    port.on_event([&](SerialEvent event) {
        events.push_back(event);
        if (depth > 0) {
            ++nested;
            port.read_all();
            return;
        }
        ++depth;
        port.read_all();
        pty.send("LMN");
        const auto until = loop.now() + std::chrono::milliseconds(500);
        while (loop.now() < until && nested == 0)
            loop.wait_for_events(std::chrono::ceil<std::chrono::milliseconds>(until - loop.now()));
        --depth;
    });
    ASSERT_TRUE(port.set_open(true));
    pty.send("ABC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, wait_ms));
    EXPECT_EQ(nested, 1) << "the second event came inside the first one's wait";
}

TEST_F(QtSerialPortOnPty, UnreadFloodKeepsOnlyTheNewestInput)
{
    // Each receive event marks input arriving; nobody reads it.
    QElapsedTimer since_input;
    since_input.start();
    port.on_event([&](SerialEvent) { since_input.restart(); });
    port.set_threshold(1);
    ASSERT_TRUE(port.set_open(true));
    QByteArray flood;
    for (int i = 0; i < 16 * input_limit; ++i)
        flood.append(static_cast<char>('a' + i % 26));
    qsizetype sent = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sent += pty.send_some(flood.mid(sent))) == flood.size(); }, wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return since_input.elapsed() > 200; }, wait_ms));
    EXPECT_EQ(port.waiting(), input_limit);
    EXPECT_EQ(port.read_all(), flood.right(input_limit));
}

TEST_F(QtSerialPortOnPty, DiscardInputDropsWhatWaits)
{
    ASSERT_TRUE(port.set_open(true));
    pty.send("XYZ");
    ASSERT_TRUE(arrived(3));

    port.discard_input();
    EXPECT_EQ(port.waiting(), 0);

    pty.send("Q");
    ASSERT_TRUE(arrived(1));
    EXPECT_EQ(port.read_all(), "Q");
}

TEST_F(QtSerialPortOnPty, CtsHeldWhileOpenWithoutModemLines)
{
    EXPECT_FALSE(port.cts());
    ASSERT_TRUE(port.set_open(true));
    EXPECT_TRUE(port.cts());

    // A round trip lets the line polls run; none of them may report a change.
    pty.send("x");
    ASSERT_TRUE(arrived(1));
    EXPECT_TRUE(port.cts());
    EXPECT_TRUE(events.empty()) << "opening raises no event";

    ASSERT_TRUE(port.set_open(false));
    EXPECT_FALSE(port.cts());
    EXPECT_FALSE(port.is_open());
    EXPECT_TRUE(events.empty());
}

TEST_F(QtSerialPortOnPty, FarEndHangingUpClosesThePortOnceAndANewLineOpens)
{
    ASSERT_TRUE(port.set_open(true));
    pty.hang_up();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));
    EXPECT_FALSE(port.cts());
    ASSERT_EQ(events, std::vector<SerialEvent>{SerialEvent::CtsChanged});
    port.write("C01");
    port.discard_input();

    PseudoTerminal replacement;
    port.set_device_path(replacement.slave_path());
    ASSERT_TRUE(port.set_open(true));
    EXPECT_TRUE(port.cts());
    port.write("e");
    EXPECT_EQ(replacement.receive(1), "e");
    replacement.send("123");
    ASSERT_TRUE(arrived(3));
    EXPECT_TRUE(port.is_open());
    EXPECT_EQ(events, std::vector<SerialEvent>{SerialEvent::CtsChanged}) << "one event for one loss";
}

TEST_F(QtSerialPortOnPty, HandlersMayCloseAndReopenInsideEvents)
{
    PseudoTerminal replacement;
    port.set_threshold(1);
    port.on_event([&](SerialEvent event) {
        events.push_back(event);
        if (event == SerialEvent::Receive) {
            port.read_all();
            port.set_open(false);
            return;
        }
        port.set_device_path(replacement.slave_path());
        port.set_open(true);
    });
    ASSERT_TRUE(port.set_open(true));

    pty.send("A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.is_open(); }, wait_ms));

    ASSERT_TRUE(port.set_open(true));
    pty.hang_up();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, wait_ms));
    EXPECT_EQ(events[1], SerialEvent::CtsChanged);
    ASSERT_TRUE(port.is_open()) << "reopened on the replacement line";

    port.write("C01");
    EXPECT_EQ(replacement.receive(3), "C01");
}

// Two consoles on one receiver would interleave their polls and read each other's
// replies: the second is told the line is taken, by whatever name it reaches the
// device, root or not, and gets it once the first lets go.
TEST_F(QtSerialPortOnPty, SecondPortOnTheSameDeviceIsToldItIsInUse)
{
    ASSERT_TRUE(port.set_open(true));
    QTemporaryDir dir;
    const QString by_id = dir.filePath(QStringLiteral("usb-Zorvan-if00-port0"));
    ASSERT_TRUE(QFile::link(pty.slave_path(), by_id));

    for (const QString& name : {pty.slave_path(), by_id}) {
        QtSerialPort second;
        second.set_device_path(name);
        EXPECT_FALSE(second.set_open(true)) << name.toStdString();
        EXPECT_FALSE(second.is_open()) << name.toStdString();
        EXPECT_EQ(second.open_error(), QStringLiteral("belegt von einem anderen Programm")) << name.toStdString() << " " << second.open_error().toStdString();
    }
    port.write("e");
    EXPECT_EQ(pty.receive(1), "e") << "the first keeps its line";

    port.set_open(false);
    QtSerialPort second;
    second.set_device_path(by_id);
    ASSERT_TRUE(second.set_open(true)) << second.open_error().toStdString();
    second.write("C01");
    EXPECT_EQ(pty.receive(3), "C01");
}

} // namespace
} // namespace zorvan
