// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"
#include "console.h"
#include "data_home.h"
#include "display_setup.h"
#include "qt_event_loop.h"
#include "receiver_link.h"
#include "settings_file.h"
#include "log_exchange_command.h"
#include "station_exchange_command.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Reads the settings file as the console would and prints the line it would use.
int check_settings(const zorvan::CommandLine& command)
{
    const auto choice = zorvan::find_settings_file(command.ini_file, QCoreApplication::applicationDirPath());
    if (!choice.message.isEmpty())
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(choice.message));
    const zorvan::SettingsFile ini(choice.path);
    // A file that could not be read is named by its error below.
    if (ini.error().isEmpty())
        std::fprintf(stderr, "zorvan-console: Einstellungen aus %s%s\n", qPrintable(ini.path()),
                     QFileInfo::exists(ini.path()) ? "" : " (nicht vorhanden)");
    const auto port = zorvan::make_serial_port(ini);
    const auto settings = zorvan::load_port_settings(*port, zorvan::ReceiverLink::design_send_interval, ini);
    std::printf("%s\n", qPrintable(settings.caption));
    for (const QString& problem : settings.problems)
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(problem));
    return settings.problems.isEmpty() ? 0 : 1;
}

// With --data-home the console works in the data folder; false when it cannot.
bool enter_data_home(zorvan::CommandLine& command)
{
    if (!command.data_home)
        return true;
    const auto home = zorvan::enter_data_home(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                              QCoreApplication::applicationDirPath());
    if (!home.error.isEmpty()) {
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(home.error));
        return false;
    }
    if (command.example_stations.isEmpty())
        command.example_stations = home.example_stations;
    return true;
}

// --import, --export and their log forms act on the station file the console would open.
int exchange(zorvan::CommandLine command)
{
    // The file's name is the shell's, meant from where it stands, not from the data folder.
    QString& file = command.log_file.isEmpty() ? command.list_file : command.log_file;
    file = QFileInfo(file).absoluteFilePath();
    if (!enter_data_home(command))
        return 1;
    const auto outcome =
        command.log_file.isEmpty() ? zorvan::run_station_exchange(command) : zorvan::run_log_exchange(command);
    if (!outcome.out.isEmpty())
        std::fputs(qPrintable(outcome.out + u'\n'), stdout);
    if (!outcome.err.isEmpty())
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(outcome.err));
    return outcome.exit_code;
}

int run_console(int argc, char** argv, zorvan::CommandLine command)
{
    zorvan::prepare_display();
    QApplication app(argc, argv);
    // Ties the window to the menu entry and its icon on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVAN_APP_ID));
    if (!enter_data_home(command))
        return 1;
    zorvan::QtEventLoop loop;
    zorvan::Console console(loop, command, QCoreApplication::applicationDirPath());
    console.window().show();
    if (command.plot)
        console.plot_window().toggle();
    if (command.schedule_window)
        console.schedule_window().toggle();
    if (command.scan_window)
        console.scan_window().toggle();
    if (command.log_window)
        console.log_window().toggle();
    // A window manager activates a new window; without one (a bare X server) the window
    // asks for the focus itself, so the focus shows where Enter goes from the start.
    console.window().activateWindow();
    if (command.open_port)
        console.open_port();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Help, version, the settings check and the station list and log exchange need no display.
    QCoreApplication::setApplicationName(QStringLiteral("zorvan-console"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto command = zorvan::parse_command_line(arguments);
    using Action = zorvan::CommandLine::Action;
    switch (command.action) {
    case Action::Help:
    case Action::Version:
        std::fputs(qPrintable(command.message + u'\n'), stdout);
        return 0;
    case Action::Error:
        std::fprintf(stderr, "zorvan-console: %s\n(--help zeigt die Optionen)\n", qPrintable(command.message));
        return 2;
    case Action::CheckSettings: {
        QCoreApplication app(argc, argv);
        return check_settings(command);
    }
    case Action::Import:
    case Action::Export:
    case Action::ImportLog:
    case Action::ExportLog: {
        QCoreApplication app(argc, argv);
        return exchange(command);
    }
    case Action::Run:
        break;
    }
    return run_console(argc, argv, command);
}
