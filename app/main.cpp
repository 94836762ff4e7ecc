#include "command_line.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto command = zorvan::parse_command_line(app.arguments().mid(1));
    using Action = zorvan::CommandLine::Action;
    switch (command.action) {
    case Action::Help:
    case Action::Version:
        std::fputs(qPrintable(command.message + u'\n'), stdout);
        return 0;
    case Action::Error:
        std::fprintf(stderr, "zorvan-console: %s\n(--help zeigt die Optionen)\n", qPrintable(command.message));
        return 2;
    default:
        break;
    }
    return 0;
}
