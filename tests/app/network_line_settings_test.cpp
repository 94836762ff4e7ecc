// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_port.h"
#include "settings_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

// A settings file of [RS232] lines, read as the console reads it.
class NetworkLineSettingsTest : public ::testing::Test {
protected:
    // Writes Zorvan.ini with a fixed [RS232] base of 2400 baud, COM1 and a 10 ms interval, then
    // appends the case's lines. Truncating replaces the previous case's file, so each case only
    // adds its own keys.
    SettingsFile settings(const QByteArray& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("Zorvan.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=10\n" + lines);
        file.close();
        return SettingsFile(path);
    }

    QTemporaryDir m_dir;
};

TEST_F(NetworkLineSettingsTest, CtsSettingIsAppliedShownAndABadOneNamed)
{
    struct Case {
        QByteArray line;
        bool required;
        const char* caption_end;
        // An empty problem means the load must report no problem at all; otherwise this text must
        // appear among the problems.
        const char* problem; // empty: none
    };
    // A missing key or "1" requires CTS, and "0" in any spacing or case does not. A word falls
    // back to 1 with a message, and an empty value is also named as invalid.
    const Case cases[] = {
        {"", true, "10ms", ""},
        {"CTS=1\n", true, "10ms", ""},
        {"CTS=0\n", false, "10ms, CTS nicht beachtet", ""},
        {"cts = 0\n", false, "10ms, CTS nicht beachtet", ""},
        {"CTS=nein\n", true, "10ms", "CTS=nein ist ungültig, es gilt 1"},
        {"CTS=\n", true, "10ms", "CTS= ist ungültig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const SettingsFile file = settings(c.line);
        const auto port = make_serial_port(file);
        // Presets the port to the opposite of the expected value, so the check below proves that
        // loading set CTS rather than leaving it alone.
        port->set_cts_required(!c.required);
        const PortSettings loaded = load_port_settings(*port, std::chrono::milliseconds(10), file);
        EXPECT_EQ(port->cts_required(), c.required);
        EXPECT_TRUE(loaded.caption.endsWith(QLatin1String(c.caption_end))) << qPrintable(loaded.caption);
        EXPECT_TRUE(loaded.problems.join(u'\n').contains(QString::fromUtf8(c.problem)));
        // Ties the empty problem text to a truly empty problem list, and a non-empty one to at
        // least one problem.
        EXPECT_EQ(loaded.problems.isEmpty(), *c.problem == '\0') << qPrintable(loaded.problems.join(u'\n'));
    }
}

TEST_F(NetworkLineSettingsTest, DeviceUrlChoosesTheNetworkLineAndAMalformedOneIsNamedAndStaysClosed)
{
    // An rfc2217 URL with a port is accepted, and the caption shows the URL where a COM name would
    // stand.
    const SettingsFile good = settings("Device=rfc2217://shed.example:2001\n");
    const auto network = make_serial_port(good);
    const PortSettings loaded = load_port_settings(*network, std::chrono::milliseconds(10), good);
    EXPECT_EQ(loaded.caption, QStringLiteral("Zorvan rfc2217://shed.example:2001 2400,e,7,2, TX-Intervall 10ms"));
    EXPECT_TRUE(loaded.problems.isEmpty());

    // A socket URL without a port is named once as invalid. The port made from it refuses to open
    // and reports why.
    const SettingsFile bad = settings("Device=socket://shed.example\n");
    const auto broken = make_serial_port(bad);
    const QStringList problems = load_port_settings(*broken, std::chrono::milliseconds(10), bad).problems;
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("[RS232] Device=socket://shed.example ist ungültig")))
        << qPrintable(problems.first());
    EXPECT_FALSE(broken->set_open(true));
    EXPECT_FALSE(broken->is_open());
    EXPECT_FALSE(broken->open_error().isEmpty());

    // A local device stays a local device.
    const SettingsFile local = settings("Device=/dev/ttyUSB0\n");
    // A plain device path keeps the local line, named by that path.
    EXPECT_EQ(make_serial_port(local)->line_name(), QStringLiteral("/dev/ttyUSB0"));
}

// Runs the built console with --check-settings on this file. Stdout must carry the network line
// and the CTS suffix, and the exit code must be 0.
TEST_F(NetworkLineSettingsTest, CheckSettingsShowsTheNetworkLineAndCts)
{
    const SettingsFile file = settings("Device=rfc2217://shed.example:2001\nCTS=0\n");
    QProcess process;
    process.start(QStringLiteral(ZORVAN_CONSOLE_PATH),
                  {QStringLiteral("--check-settings"), QStringLiteral("--ini"), file.path()});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(),
              QStringLiteral("Zorvan rfc2217://shed.example:2001 2400,e,7,2, TX-Intervall 10ms, CTS nicht beachtet"));
}

} // namespace
} // namespace zorvan
