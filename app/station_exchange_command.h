// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command_line.h"

#include <QString>
#include <QStringList>

namespace zorvan {

// What a run of --import or --export prints, and the exit code it ends with.
struct CommandOutcome {
    int exit_code = 0;
    QString out;
    QString err;
};

// What a command on the station file says: the file first, then what the command
// printed; what opening the file found goes before its errors.
CommandOutcome told_with_file(CommandOutcome outcome, const QString& path, const QStringList& problems);

// Imports the list the command line names into the station file of the working folder,
// or exports that file's stations to it; needs no display.
CommandOutcome run_station_exchange(const CommandLine& command);

} // namespace zorvan
