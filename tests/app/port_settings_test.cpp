// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"
#include "fake_dialogs.h"
#include "link_probe.h"
#include "qt_serial_port.h"
#include "qt_printers.h"
#include "settings_file.h"
#include "virtual_event_loop.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QTest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace zorvan {
namespace {

// Writes the content, truncating any earlier file, and returns the path so that a call can be
// passed straight on as an argument. The QFile closes when it leaves scope, so the bytes are on
// disk by the time the caller reads them.
QString write_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

// load() writes the given text as Zorvan.ini in a fresh folder and reads it into m_port, with
// in_force as the interval currently in force.
class PortSettingsTest : public ::testing::Test {
protected:
    PortSettings load(const QByteArray& ini)
    {
        const QString path = write_file(m_dir.filePath(QStringLiteral("Zorvan.ini")), ini);
        return load_port_settings(m_port, in_force, SettingsFile(path));
    }

    // The interval in force before loading. Cases with a missing, zero, negative or wordy Interval
    // expect the caption to keep these 10 ms.
    static constexpr std::chrono::milliseconds in_force{10};
    QTemporaryDir m_dir;
    QtSerialPort m_port;
};

struct Case {
    const char* name;
    QByteArray ini;
    const char* caption;
    // Each listed text must appear somewhere in the joined problems, and their count must equal
    // the number of problems.
    QStringList bad_keys; // the keys that must be named as problems
};

TEST_F(PortSettingsTest, CaptionShowsWhatIsInForce)
{
    const QByteArray example = "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=10\n";
    // Every fallback case expects the design caption COM1 2400,e,7,2 with 10 ms. Only the keys
    // that are bad or absent are reported, for example "keys missing" keeps Baudrate=1200 and
    // names COMMPORT and Interval.
    const std::vector<Case> cases = {
        {"the example file", example, "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms", {}},
        {"another interval", "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=25\n",
         "Zorvan COM1 2400,e,7,2, TX-Intervall 25ms", {}},
        {"another speed", "[RS232]\nBaudrate=9600\nCOMMPORT=1\nInterval=10\n",
         "Zorvan COM1 9600,e,7,2, TX-Intervall 10ms", {}},
        {"quoted values", "[RS232]\nBaudrate=\"9600\"\nCOMMPORT=\"2\"\nInterval=\"25\"\n",
         "Zorvan COM2 9600,e,7,2, TX-Intervall 25ms", {}},
        {"another port, CRLF and lower case", "[rs232]\r\nbaudrate = 4800\r\ncommport = 3\r\ninterval = 20\r\n",
         "Zorvan COM3 4800,e,7,2, TX-Intervall 20ms", {}},
        {"no such file", QByteArray(), "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms",
         {QStringLiteral("Baudrate"), QStringLiteral("COMMPORT"), QStringLiteral("Interval")}},
        {"keys missing", "[RS232]\nBaudrate=1200\n", "Zorvan COM1 1200,e,7,2, TX-Intervall 10ms",
         {QStringLiteral("COMMPORT"), QStringLiteral("Interval")}},
        {"words instead of numbers", "[RS232]\nBaudrate=schnell\nCOMMPORT=eins\nInterval=zehn\n",
         "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms",
         {QStringLiteral("Baudrate=schnell"), QStringLiteral("COMMPORT=eins"), QStringLiteral("Interval=zehn")}},
        {"zero interval and port", "[RS232]\nBaudrate=2400\nCOMMPORT=0\nInterval=0\n",
         "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms", {QStringLiteral("COMMPORT=0"), QStringLiteral("Interval=0")}},
        {"negative interval", "[RS232]\nBaudrate=2400\nCOMMPORT=2\nInterval=-5\n",
         "Zorvan COM2 2400,e,7,2, TX-Intervall 10ms", {QStringLiteral("Interval=-5")}},
        {"a speed the line cannot take", "[RS232]\nBaudrate=0\nCOMMPORT=1\nInterval=10\n",
         "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms", {QStringLiteral("Baudrate=0")}},
        // Whatever a value says, it is a value: only an absent key is missing.
        {"a value that reads like a note", "[RS232]\nBaudrate=oops...data not in file!\nCOMMPORT=1\nInterval=10\n",
         "Zorvan COM1 2400,e,7,2, TX-Intervall 10ms", {QStringLiteral("Baudrate=oops...data not in file! ist ungültig")}},
    };
    // m_port is shared by all cases, and a case such as "another speed" changes it to 9600.
    // Resetting it first lets every case start from the design values.
    for (const auto& c : cases) {
        // Every case starts from the design values.
        m_port.set_port_number(1);
        m_port.set_settings(QStringLiteral("2400,e,7,2"));
        // Removes the previous case's file so the null-ini case really reads a missing file.
        QFile::remove(m_dir.filePath(QStringLiteral("Zorvan.ini")));
        // A null QByteArray, as opposed to an empty one, marks the "no such file" case, which
        // reads the path without writing anything.
        const PortSettings settings = c.ini.isNull()
            ? load_port_settings(m_port, in_force, SettingsFile(m_dir.filePath(QStringLiteral("Zorvan.ini"))))
            : load(c.ini);
        EXPECT_EQ(settings.caption, QString::fromLatin1(c.caption)) << c.name;
        // Comparing counts catches unexpected extra problems that the substring checks below would
        // miss.
        EXPECT_EQ(settings.problems.size(), c.bad_keys.size()) << c.name << ": " << settings.problems.join(u'|').toStdString();
        for (const QString& key : c.bad_keys)
            EXPECT_TRUE(settings.problems.join(u'\n').contains(key)) << c.name << ": " << key.toStdString();
    }
}

TEST_F(PortSettingsTest, IntervalIsReturnedForTheTransmitter)
{
    EXPECT_EQ(load("[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=25\n").send_interval, std::chrono::milliseconds(25));
    // Interval=0 is rejected, so the interval returned for the transmitter stays at in_force, 10
    // ms.
    EXPECT_EQ(load("[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=0\n").send_interval, in_force);
}

TEST_F(PortSettingsTest, ProblemNamesTheFile)
{
    const auto settings = load("[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=abc\n");
    ASSERT_EQ(settings.problems.size(), 1);
    // The problem text must carry the settings file's full path, so the operator knows which file
    // to edit.
    EXPECT_TRUE(settings.problems.first().contains(m_dir.filePath(QStringLiteral("Zorvan.ini"))));
}

// The whole program, as an operator starts it.
class ProgramTest : public ::testing::Test {
protected:
    // Copies the built console into its own folder, so each test can put a Zorvan.ini beside the
    // program, apart from the working directory.
    void SetUp() override
    {
        const QString built = QStringLiteral(ZORVAN_CONSOLE_PATH);
        ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
        m_program = m_install.filePath(QStringLiteral("zorvan-console"));
        ASSERT_TRUE(QFile::copy(built, m_program));
    }

    struct Outcome {
        // Stays -1 only if the run function never fills it in.
        int exit_code = -1;
        QString out;
        QString err;
    };

    // Runs the copied program with m_elsewhere as the working directory, waits up to 20 s, and
    // decodes both streams with the local 8-bit encoding.
    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(m_elsewhere.path());
        process.start(m_program, arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QTemporaryDir m_install;
    QTemporaryDir m_elsewhere;
    QString m_program;
};

// The two files differ in every value, so the caption 4800, COM2, 25 ms shows that the file beside
// the program was read and the one in the working directory was not.
TEST_F(ProgramTest, ReadsTheSettingsFileBesideItselfFromAnyWorkingDirectory)
{
    write_file(m_install.filePath(QStringLiteral("Zorvan.ini")), "[RS232]\nBaudrate=4800\nCOMMPORT=2\nInterval=25\n");
    write_file(m_elsewhere.filePath(QStringLiteral("Zorvan.ini")), "[RS232]\nBaudrate=9600\nCOMMPORT=7\nInterval=99\n");
    auto process = run({QStringLiteral("--check-settings")});
    EXPECT_EQ(process.exit_code, 0);
    EXPECT_EQ(process.out.trimmed(),
              QStringLiteral("Zorvan COM2 4800,e,7,2, TX-Intervall 25ms"));
}

TEST_F(ProgramTest, OpeningADeviceThatIsNotThereWaitsForItAndSaysSoWithTheTime)
{
    const QString missing = m_elsewhere.filePath(QStringLiteral("ttyUSB-gone"));
    write_file(m_install.filePath(QStringLiteral("Zorvan.ini")),
               "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=10\nDevice=" + missing.toUtf8() + "\n");
    QProcess process;
    process.setWorkingDirectory(m_elsewhere.path());
    process.start(m_program, {QStringLiteral("--open-port")});
    QString err;
    // Polls for up to 20 s. readAllStandardError drains what has arrived, so the text is gathered
    // across polls before matching.
    const bool said = QTest::qWaitFor(
        [&] {
            err += QString::fromLocal8Bit(process.readAllStandardError());
            return err.contains(QStringLiteral("zorvan-console: Verbindung"));
        },
        20000);
    // Kills the console before asserting, so it does not outlive a failed test.
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(said) << err.toStdString();
    // Qt may warn about its environment first; the line stands on its own.
    const QRegularExpression line(QStringLiteral("(?m)^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d zorvan-console: "
                                                 "Verbindung getrennt – warte auf %1 … \\(nicht vorhanden\\)$")
                                      .arg(QRegularExpression::escape(missing)));
    EXPECT_TRUE(line.match(err).hasMatch()) << err.toStdString();
}

TEST_F(ProgramTest, DevicePathReplacesThePortInTheCaption)
{
    write_file(m_install.filePath(QStringLiteral("Zorvan.ini")),
               "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=10\nDevice=/dev/ttyUSB0\n");
    auto process = run({QStringLiteral("--check-settings")});
    EXPECT_EQ(process.out.trimmed(),
              QStringLiteral("Zorvan /dev/ttyUSB0 2400,e,7,2, TX-Intervall 10ms"));
}

// A bad COMMPORT gives exit code 1, prints the caption with COM1 in force, and names the offending
// key=value on stderr.
TEST_F(ProgramTest, IniOptionReadsAnotherFileAndBadValuesAreNamed)
{
    const QString other = write_file(m_elsewhere.filePath(QStringLiteral("other.ini")), "[RS232]\nBaudrate=2400\nCOMMPORT=x\nInterval=10\n");
    auto process = run({QStringLiteral("--check-settings"), QStringLiteral("--ini"), other});
    EXPECT_EQ(process.exit_code, 1);
    EXPECT_EQ(process.out.trimmed(),
              QStringLiteral("Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"));
    EXPECT_TRUE(process.err.contains(QStringLiteral("COMMPORT=x")));
}

TEST_F(ProgramTest, SomethingElseThanASmallPlainFileIsNamedWithWhatItIsAndTheDesignValuesStay)
{
    // Valid settings followed by max_bytes more bytes, so the file is over the limit. The expected
    // caption then shows the design values, not these readable lines.
    const QByteArray settings = "[RS232]\nBaudrate=9600\nCOMMPORT=2\nInterval=25\n;";
    const QString large = write_file(m_elsewhere.filePath(QStringLiteral("large.ini")),
                                     settings + QByteArray(SettingsFile::max_bytes, 'x'));
    const QString fifo = m_elsewhere.filePath(QStringLiteral("fifo.ini"));
    // Creates a named pipe readable and writable by the owner. Opening a FIFO for reading blocks
    // until a writer appears, so this case also checks that the program finishes within run's
    // wait.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct BadFile {
        QString path;
        const char* reason;
    };
    // Each case pairs a path with the wording the message must use after "path: ".
    const std::vector<BadFile> cases = {
        {m_elsewhere.path(), "ein Verzeichnis"},
        {fifo, "eine Pipe (FIFO)"},
        {QStringLiteral("/dev/zero"), "ein Zeichengerät"},
        {large, "größer als 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        auto process = run({QStringLiteral("--check-settings"), QStringLiteral("--ini"), c.path});
        EXPECT_EQ(process.exit_code, 1);
        EXPECT_EQ(process.out.trimmed(), QStringLiteral("Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"));
        // After trimming, stderr must hold no newline, which means exactly one message line per
        // file.
        EXPECT_EQ(process.err.trimmed().count(u'\n'), 0) << "one message for the file: " << process.err.toStdString();
        EXPECT_TRUE(process.err.contains(c.path + QStringLiteral(": ") + QString::fromUtf8(c.reason)))
            << process.err.toStdString();
    }
}

TEST_F(ProgramTest, UnknownOptionExitsWithTwo)
{
    // An unknown option gives exit code 2 and names the option it did not know.
    auto process = run({QStringLiteral("--frequenz")});
    EXPECT_EQ(process.exit_code, 2);
    EXPECT_TRUE(process.err.contains(QStringLiteral("frequenz")));
}

TEST_F(ProgramTest, QtsOwnOptionsAreHandedToQt)
{
    write_file(m_install.filePath(QStringLiteral("Zorvan.ini")), "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=10\n");
    // -style and -platform are Qt's own options. They must not be rejected as unknown, and
    // offscreen lets the check run without a display.
    auto process = run({QStringLiteral("-style"), QStringLiteral("Windows"), QStringLiteral("-platform"),
                        QStringLiteral("offscreen"), QStringLiteral("--check-settings")});
    EXPECT_EQ(process.exit_code, 0) << process.err.toStdString();
    EXPECT_EQ(process.out.trimmed(), QStringLiteral("Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"));
}

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay)
{
    auto help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--simulator")));
    auto version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exit_code, 0);
    // The version output must contain this version number.
    EXPECT_TRUE(version.out.contains(QStringLiteral("1.42")));
}

// A console started in a fresh working directory, where the station file is looked up.
class ConsoleStartTest : public ::testing::Test {
protected:
    // The station file is looked up in the working directory, so each test makes its fresh folder
    // current.
    void SetUp() override { QDir::setCurrent(m_dir.path()); }
    void TearDown() override
    {
        // Destroys the console while its folder is still current, then restores the earlier
        // directory.
        m_console.reset();
        QDir::setCurrent(m_old_dir);
    }

    // Builds a Console on the virtual loop with fake dialogs and the given ini, then returns its
    // Frame10 group box. It throws instead of asserting because gtest's fatal assertions cannot
    // return from a function that returns a reference.
    QGroupBox& start_with(const QString& ini)
    {
        CommandLine command;
        command.ini_file = ini;
        m_console = std::make_unique<Console>(m_loop, command, m_dir.path(), &m_dialogs);
        auto* frame = m_console->window().findChild<QGroupBox*>(QStringLiteral("Frame10"));
        if (!frame)
            throw std::logic_error("no Frame10");
        return *frame;
    }

    QTemporaryDir m_dir;
    // Initialised when the fixture is constructed, before SetUp changes the directory, so it holds
    // the directory the test run started in.
    const QString m_old_dir = QDir::currentPath();
    VirtualEventLoop m_loop;
    testing::FakeDialogs m_dialogs;
    std::unique_ptr<Console> m_console;
};

TEST_F(ConsoleStartTest, BadSettingsShowInTheReceiverFrameAndTheConsoleStarts)
{
    const QGroupBox& frame = start_with(write_file(m_dir.filePath(QStringLiteral("bad.ini")),
                                                   "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=0\n"));
    // The rejected Interval=0 leaves the 10 ms in force in the title, and the problem appears in
    // the tooltip.
    EXPECT_EQ(frame.title(), QStringLiteral("Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"));
    EXPECT_TRUE(frame.toolTip().contains(QStringLiteral("Interval=0"))) << frame.toolTip().toStdString();
    // The console still started and created its database in the folder, despite the bad settings.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("zorvan.mdb"))));
}

TEST_F(ConsoleStartTest, IntervalReachesTheTransmitTimer)
{
    start_with(write_file(m_dir.filePath(QStringLiteral("paced.ini")), "[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=25\n"));
    const LinkProbe probe(m_console->receiver().link());
    // The interval from the file reaches the link's send timer, and nothing is transmitting yet
    // because the port was never opened.
    EXPECT_EQ(probe.send_interval(), std::chrono::milliseconds(25));
    EXPECT_FALSE(probe.transmitting());
}

TEST_F(ConsoleStartTest, ASettingsFileThatCannotBeReadIsNamedInTheReceiverFrame)
{
    // Passing the folder itself as the settings file makes it unreadable as a file.
    const QGroupBox& frame = start_with(m_dir.path()); // a folder, not a file
    EXPECT_EQ(frame.title(), QStringLiteral("Zorvan COM1 2400,e,7,2, TX-Intervall 10ms"));
    // The tooltip's first line names the path, what it is, and that the default values apply.
    EXPECT_EQ(frame.toolTip().section(u'\n', 0, 0),
              m_dir.path() + QStringLiteral(": ein Verzeichnis, keine gewöhnliche Datei; "
                                            "es gelten die voreingestellten Werte"));
}

} // namespace
} // namespace zorvan
