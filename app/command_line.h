#pragma once

#include <QString>
#include <QStringList>

namespace zorvan {

struct CommandLine {
    enum class Action { Run, Help, Version, CheckSettings, Error };
    Action action = Action::Run;
    QString ini_file;      // empty: Zorvan.ini beside the program
    bool simulator = false;
    QString message;       // the help or version text, or what was wrong
};

// Parses the arguments after the program name.
CommandLine parse_command_line(const QStringList& arguments);

} // namespace zorvan
