// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace zorvan {
namespace {

using Action = CommandLine::Action;

struct Case {
    const char* name;
    QStringList arguments;
    Action action;
};

// Each form pairs a list of arguments with the action parse_command_line must choose. A Qt option
// such as -style or -display takes its value with it, so the value is not a stray argument, and a
// Qt option at the end without a value still runs. A missing value for one of the program's own
// options, such as --ini, is an error. A name that only begins like Qt's, such as -styles, is
// unknown and so an error.
TEST(CommandLineTest, RecognisesEachForm)
{
    const std::vector<Case> cases = {
        {"nothing runs the console", {}, Action::Run},
        {"--simulator runs", {QStringLiteral("--simulator")}, Action::Run},
        {"--ini with a file runs", {QStringLiteral("--ini"), QStringLiteral("/tmp/a.ini")}, Action::Run},
        {"--help", {QStringLiteral("--help")}, Action::Help},
        {"-h", {QStringLiteral("-h")}, Action::Help},
        {"--version", {QStringLiteral("--version")}, Action::Version},
        {"--check-settings", {QStringLiteral("--check-settings")}, Action::CheckSettings},
        {"unknown option", {QStringLiteral("--bogus")}, Action::Error},
        {"--ini without its file", {QStringLiteral("--ini")}, Action::Error},
        {"a stray argument", {QStringLiteral("COM1")}, Action::Error},
        {"Qt's style with its value", {QStringLiteral("-style"), QStringLiteral("Fusion")}, Action::Run},
        {"Qt's style after =", {QStringLiteral("-style=Windows")}, Action::Run},
        {"Qt's platform with two dashes", {QStringLiteral("--platform"), QStringLiteral("offscreen")}, Action::Run},
        {"Qt's display", {QStringLiteral("-display"), QStringLiteral(":1")}, Action::Run},
        {"Qt's option without a value", {QStringLiteral("-reverse")}, Action::Run},
        {"Qt's style as the last argument", {QStringLiteral("-style")}, Action::Run},
        {"Qt's option with our check", {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                        QStringLiteral("--check-settings")}, Action::CheckSettings},
        {"a name only like Qt's", {QStringLiteral("-styles")}, Action::Error},
    };
    // The case name goes into the failure message, so a failure names the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(parse_command_line(c.arguments).action, c.action) << c.name;
}

// The port is read both from the next argument and from after "=". With no --rigctl at all, the
// optional stays empty.
TEST(CommandLineTest, RigctlPortInEitherFormAndOnlyAValidOne)
{
    EXPECT_EQ(parse_command_line({QStringLiteral("--rigctl"), QStringLiteral("4532")}).rigctl_port, 4532);
    EXPECT_EQ(parse_command_line({QStringLiteral("--rigctl=4533")}).rigctl_port, 4533);
    EXPECT_FALSE(parse_command_line({}).rigctl_port);
    // Zero, 65536, a word and a negative number each make the whole command line an error, and the
    // message names --rigctl.
    for (const char* bad : {"0", "65536", "rig", "-1"}) {
        const auto parsed = parse_command_line({QStringLiteral("--rigctl"), QString::fromLatin1(bad)});
        EXPECT_EQ(parsed.action, Action::Error) << bad;
        EXPECT_TRUE(parsed.message.contains(QStringLiteral("--rigctl"))) << bad;
    }
}

TEST(CommandLineTest, ATcpPortLiesBetweenOneAnd65535)
{
    // Only whole decimal numbers from 1 to 65535 are ports. The empty text and "4532x", which has
    // a number followed by other text, give no port.
    const std::vector<std::pair<const char*, std::optional<quint16>>> cases = {
        {"1", 1}, {"4532", 4532}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"-1", std::nullopt}, {"rig", std::nullopt}, {"", std::nullopt}, {"4532x", std::nullopt},
    };
    // The text goes into the failure message, so a failure shows which entry was wrong.
    for (const auto& [text, port] : cases)
        EXPECT_EQ(tcp_port_of(QString::fromLatin1(text)), port) << text;
}

// --plot is a plain switch and --level-log takes a file. Without them, plot is false and level_log
// is empty.
TEST(CommandLineTest, PlotAndLevelLog)
{
    const auto parsed = parse_command_line(
        {QStringLiteral("--plot"), QStringLiteral("--level-log"), QStringLiteral("/tmp/pegel.csv")});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_TRUE(parsed.plot);
    EXPECT_EQ(parsed.level_log, QStringLiteral("/tmp/pegel.csv"));
    EXPECT_FALSE(parse_command_line({}).plot);
    EXPECT_TRUE(parse_command_line({}).level_log.isEmpty());
    // --level-log is an error both when it has no next argument and when nothing follows its "=".
    // Either way, the message names the option.
    for (const QStringList& bad : {QStringList{QStringLiteral("--level-log")}, QStringList{QStringLiteral("--level-log=")}}) {
        const auto wrong = parse_command_line(bad);
        EXPECT_EQ(wrong.action, Action::Error) << bad.join(u' ').toStdString();
        EXPECT_TRUE(wrong.message.contains(QStringLiteral("--level-log"))) << wrong.message.toStdString();
    }
}

TEST(CommandLineTest, KeepsTheIniFileAndTheSimulatorChoice)
{
    const auto parsed = parse_command_line(
        {QStringLiteral("--simulator"), QStringLiteral("--ini"), QStringLiteral("/etc/zorvan.ini")});
    EXPECT_TRUE(parsed.simulator);
    EXPECT_EQ(parsed.ini_file, QStringLiteral("/etc/zorvan.ini"));
}

// Qt's options, and the values they take, may stand before, between and after the program's own
// options. Here -display takes ":3", so --ini still gets "a.ini", and --simulator is still seen.
TEST(CommandLineTest, QtOptionsAroundOursLeaveOursIntact)
{
    const auto parsed = parse_command_line({QStringLiteral("-style"), QStringLiteral("Windows"),
                                            QStringLiteral("--simulator"), QStringLiteral("-display"),
                                            QStringLiteral(":3"), QStringLiteral("--ini"), QStringLiteral("a.ini")});
    EXPECT_EQ(parsed.action, Action::Run) << parsed.message.toStdString();
    EXPECT_TRUE(parsed.simulator);
    EXPECT_EQ(parsed.ini_file, QStringLiteral("a.ini"));
}

// --schedule takes a file, and --schedule-window is a separate switch that is off by default. An
// empty value after "=" is refused with a message that names --schedule.
TEST(CommandLineTest, ScheduleFileAndWindow)
{
    const auto parsed = parse_command_line(
        {QStringLiteral("--schedule"), QStringLiteral("/tmp/sked-A25.csv"), QStringLiteral("--schedule-window")});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(parsed.schedule, QStringLiteral("/tmp/sked-A25.csv"));
    EXPECT_TRUE(parsed.schedule_window);
    EXPECT_FALSE(parse_command_line({}).schedule_window);
    const auto wrong = parse_command_line({QStringLiteral("--schedule=")});
    EXPECT_EQ(wrong.action, Action::Error);
    EXPECT_TRUE(wrong.message.contains(QStringLiteral("--schedule"))) << wrong.message.toStdString();
}

TEST(CommandLineTest, ScanWindowAtStart)
{
    // --scan-window is its own switch, and --schedule-window does not turn it on. The help text
    // lists the option together with the word Suchlauf.
    EXPECT_TRUE(parse_command_line({QStringLiteral("--simulator"), QStringLiteral("--scan-window")}).scan_window);
    EXPECT_FALSE(parse_command_line({QStringLiteral("--schedule-window")}).scan_window);
    const auto help = parse_command_line({QStringLiteral("--help")});
    EXPECT_TRUE(help.message.contains(QStringLiteral("--scan-window"))) << help.message.toStdString();
    EXPECT_TRUE(help.message.contains(QStringLiteral("Suchlauf"))) << help.message.toStdString();
}

TEST(CommandLineTest, StationListExchangeAndItsWrongCombinations)
{
    // An import keeps its file, its format and the partial switch.
    const auto imported = parse_command_line({QStringLiteral("--import"), QStringLiteral("liste.csv"),
                                              QStringLiteral("--format"), QStringLiteral("gqrx"),
                                              QStringLiteral("--import-partial")});
    EXPECT_EQ(imported.action, Action::Import) << imported.message.toStdString();
    EXPECT_EQ(imported.list_file, QStringLiteral("liste.csv"));
    EXPECT_EQ(imported.list_format, ListFormat::Gqrx);
    EXPECT_TRUE(imported.import_partial);
    // An export given in the "=" form keeps its file, leaves the format unset and leaves the
    // partial switch off.
    const auto exported = parse_command_line({QStringLiteral("--export=aus.csv")});
    EXPECT_EQ(exported.action, Action::Export);
    EXPECT_EQ(exported.list_file, QStringLiteral("aus.csv"));
    EXPECT_FALSE(exported.list_format);
    EXPECT_FALSE(exported.import_partial);

    struct Wrong {
        QStringList arguments;
        const char* named; // what the message must name
    };
    // Each of these combinations is an error, and the message must contain the text in "named".
    // The cases are: import together with export; an empty import file; an unknown format, where
    // the value itself is named; --format with neither import nor export; --import-partial with an
    // export; and --import without its file.
    const std::vector<Wrong> wrong = {
        {{QStringLiteral("--import"), QStringLiteral("a.csv"), QStringLiteral("--export"), QStringLiteral("b.csv")}, "--export"},
        {{QStringLiteral("--import=")}, "--import"},
        {{QStringLiteral("--export"), QStringLiteral("b.csv"), QStringLiteral("--format"), QStringLiteral("xls")}, "xls"},
        {{QStringLiteral("--format"), QStringLiteral("csv")}, "--format"},
        {{QStringLiteral("--export"), QStringLiteral("b.csv"), QStringLiteral("--import-partial")}, "--import-partial"},
        {{QStringLiteral("--import")}, "import"},
    };
    for (const auto& w : wrong) {
        const auto parsed = parse_command_line(w.arguments);
        EXPECT_EQ(parsed.action, Action::Error) << w.arguments.join(u' ').toStdString();
        EXPECT_TRUE(parsed.message.contains(QLatin1String(w.named))) << parsed.message.toStdString();
    }
}

TEST(CommandLineTest, LogWindowAndLogExchange)
{
    EXPECT_TRUE(parse_command_line({QStringLiteral("--log-window")}).log_window);
    EXPECT_FALSE(parse_command_line({QStringLiteral("--scan-window")}).log_window);
    struct Right {
        QStringList arguments;
        Action action;
        const char* file;
    };
    // Exporting a log accepts a file ending in .adi and one ending in .CSV in capitals. Importing
    // a log accepts a file ending in .csv. In each case the file is kept in log_file.
    for (const Right& r : {Right{{QStringLiteral("--export-log"), QStringLiteral("log.adi")}, Action::ExportLog, "log.adi"},
                           Right{{QStringLiteral("--export-log=Log.CSV")}, Action::ExportLog, "Log.CSV"},
                           Right{{QStringLiteral("--import-log"), QStringLiteral("alt.csv")}, Action::ImportLog, "alt.csv"}}) {
        const auto parsed = parse_command_line(r.arguments);
        EXPECT_EQ(parsed.action, r.action) << parsed.message.toStdString();
        EXPECT_EQ(parsed.log_file, QString::fromLatin1(r.file));
    }
    struct Wrong {
        QStringList arguments;
        const char* named;
    };
    // These are refused: an export to .txt, an import from .adi, an empty export name, an import
    // and an export of the log together, and a log export together with a station-list export. The
    // message must name the file or the option that is in conflict.
    for (const Wrong& w : {Wrong{{QStringLiteral("--export-log"), QStringLiteral("log.txt")}, "log.txt"},
                           Wrong{{QStringLiteral("--import-log"), QStringLiteral("log.adi")}, "log.adi"},
                           Wrong{{QStringLiteral("--export-log=")}, "--export-log"},
                           Wrong{{QStringLiteral("--import-log"), QStringLiteral("a.csv"), QStringLiteral("--export-log"),
                                  QStringLiteral("b.adi")},
                                 "--export-log"},
                           Wrong{{QStringLiteral("--export-log"), QStringLiteral("a.adi"), QStringLiteral("--export"),
                                  QStringLiteral("b.csv")},
                                 "--export"}}) {
        const auto parsed = parse_command_line(w.arguments);
        EXPECT_EQ(parsed.action, Action::Error) << w.arguments.join(u' ').toStdString();
        EXPECT_TRUE(parsed.message.contains(QLatin1String(w.named))) << parsed.message.toStdString();
    }
}

// The help names the program as the operator types it, not by the path that started it.
TEST(CommandLineTest, HelpNamesTheProgram)
{
    // The message that the parser builds must begin with the program's name as the operator types
    // it.
    const QString usage = QStringLiteral("Usage: zorvan-console [options]\n");
    const QString parsed = parse_command_line({QStringLiteral("--help")}).message;
    EXPECT_TRUE(parsed.startsWith(usage)) << parsed.toStdString();

    // The built program is started as well, so the text it prints to standard output is checked
    // too. It must begin with the same line, mention --simulator, and exit with 0 within 20
    // seconds.
    QProcess program;
    program.start(QStringLiteral(ZORVAN_CONSOLE_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_TRUE(printed.startsWith(usage)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("--simulator")));
}

TEST(CommandLineTest, ErrorNamesTheOption)
{
    // An unknown option is named in the error message, without its dashes.
    const auto parsed = parse_command_line({QStringLiteral("--bogus")});
    EXPECT_TRUE(parsed.message.contains(QStringLiteral("bogus"))) << parsed.message.toStdString();
}

} // namespace
} // namespace zorvan
