#include "command_line.h"

#include <QCommandLineParser>

namespace zorvan {

namespace {

const char* const description =
    "Fernsteuerung des Zorvan-Empfängers über die serielle Schnittstelle.\n"
    "Ohne Empfänger: --simulator startet den eingebauten simulierten Empfänger.";

} // namespace

CommandLine parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Diese Hilfe zeigen."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Die Version zeigen."));
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("Diese Einstellungsdatei statt Zorvan.ini neben dem Programm lesen."),
                                 QStringLiteral("DATEI"));
    const QCommandLineOption simulator(QStringLiteral("simulator"),
                                       QStringLiteral("Mit dem eingebauten simulierten Empfänger statt einer seriellen Schnittstelle arbeiten."));
    const QCommandLineOption open_port(QStringLiteral("open-port"),
                                       QStringLiteral("Die Schnittstelle gleich beim Start öffnen (wie ein Klick auf @)."));
    const QCommandLineOption examples(QStringLiteral("example-stations"),
                                      QStringLiteral("Gibt es im Arbeitsverzeichnis keine zorvan.mdb, sie aus dieser Stationsliste anlegen."),
                                      QStringLiteral("LISTE"));
    const QCommandLineOption check(QStringLiteral("check-settings"),
                                   QStringLiteral("Die Einstellungsdatei lesen, die Leitung zeigen und beenden."));
    parser.addOptions({help, version, ini, simulator, open_port, examples, check});

    CommandLine result;
    QStringList argv = arguments;
    argv.prepend(QStringLiteral("zorvan-console"));
    if (!parser.parse(argv)) {
        result.action = CommandLine::Action::Error;
        result.message = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message = QStringLiteral("Unbekanntes Argument: %1").arg(parser.positionalArguments().first());
        return result;
    }
    result.ini_file = parser.value(ini);
    result.simulator = parser.isSet(simulator);
    result.open_port = parser.isSet(open_port);
    result.example_stations = parser.value(examples);
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        result.message = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.message = QStringLiteral("zorvan-console %1").arg(QStringLiteral(ZORVAN_VERSION));
    } else if (parser.isSet(check)) {
        result.action = CommandLine::Action::CheckSettings;
    }
    return result;
}

} // namespace zorvan
