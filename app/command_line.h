// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station_list.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zorvan {

struct CommandLine {
    enum class Action { Run, Help, Version, CheckSettings, Import, Export, ImportLog, ExportLog, Error };
    Action action = Action::Run;
    QString ini_file;      // empty: Zorvan.ini beside the program, else the user's
    bool simulator = false;
    bool open_port = false;        // open the line at start, as a click on the port switch
    QString example_stations;      // a station list to start zorvan.mdb from when there is none
    bool data_home = false;        // work in $XDG_DATA_HOME/zorvan, as the menu entry does
    std::optional<quint16> rigctl_port; // serve Hamlib's network clients on this port
    bool plot = false;             // open the level plot window at start
    QString level_log;             // append each level reading to this CSV file
    QString schedule;              // import this broadcast schedule at start
    bool schedule_window = false;  // open the schedule window at start
    bool scan_window = false;      // open the scan window at start
    bool log_window = false;       // open the log window at start
    QString list_file;             // the station list --import reads or --export writes
    std::optional<ListFormat> list_format; // --format; empty: from the file
    bool import_partial = false;   // import the good lines of a list with bad ones
    QString log_file;              // the log file --import-log reads or --export-log writes
    QString message;       // the help or version text, or what was wrong
};

// Parses the arguments after the program name. Qt's own options (-style, -platform,
// -display, ...) are left to QApplication, which reads them from the same arguments.
CommandLine parse_command_line(const QStringList& arguments);

// A TCP port (1 … 65535) as the command line or the settings file give it; empty for
// any other text.
std::optional<quint16> tcp_port_of(const QString& text);

} // namespace zorvan
