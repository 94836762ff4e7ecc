// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command_line.h"
#include "station_exchange_command.h"

namespace zorvan {

// Exports the log of the station file in the working folder to the file the command
// line names (ADIF or CSV, by its name), or imports a log CSV into it; needs no display.
CommandOutcome run_log_exchange(const CommandLine& command);

} // namespace zorvan
