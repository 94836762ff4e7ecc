// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include "station_exchange.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>
#include <limits>

namespace zorvan {

namespace {

// The program as the operator calls it.
const QString program_name = QStringLiteral("zorvan-console");

// The description appears under the usage line of the help text; it is kept as UTF-8 bytes and
// turned into a QString with fromUtf8 when the parser is set up.
const char* const description =
    "Fernsteuerung des Zorvan-Empfängers über die serielle Schnittstelle.\n"
    "Ohne Empfänger: --simulator startet den eingebauten simulierten Empfänger.\n"
    "Die Optionen von Qt (-style, -platform, -display, ...) gehen an Qt.";

// Qt's own options, which QApplication takes from the command line itself: a value
// follows as the next argument or after "=". Qt accepts them with one dash or two.
struct QtOption {
    // Compared exactly and case-sensitively with the argument once its one or two leading dashes
    // and any "=value" are removed.
    const char* name;
    // True when the value may come as the next argument; a value given after "=" stays inside the
    // same argument either way.
    bool takes_value;
};

// The 23 in the type must match the number of entries. Each name appears once, so the order of the
// entries does not change which one matches.
constexpr std::array<QtOption, 23> qt_options{{
    {"style", true},         {"stylesheet", true},    {"platform", true},  {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},        {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},  {"session", true},       {"display", true},   {"geometry", true},
    {"name", true},          {"title", true},         {"icon", true},      {"qmljsdebugger", false},
    {"dialogs", false},      {"fontengine", false},   {"widgetcount", false}, {"reverse", false},
    {"nograb", false},       {"dograb", false},       {"sync", false},
}};

// How many arguments from `index` on make one of Qt's options: 0 when it is none of them.
qsizetype qt_option_length(const QStringList& arguments, qsizetype index)
{
    // A copy, because the dashes are cut off below.
    QString argument = arguments[index];
    // Anything without a leading dash is never Qt's. A value belonging to a Qt option is skipped
    // through the length 2 returned for the option before it.
    if (!argument.startsWith(u'-'))
        return 0;
    // Both "--style=fusion" and "-style=fusion" become "style=fusion". A lone "-" becomes empty
    // and so matches no option.
    argument.remove(0, argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype equals = argument.indexOf(u'=');
    // Everything before the first "=", or the whole argument when there is none: "style=fusion"
    // gives "style".
    const QString name = equals < 0 ? argument : argument.left(equals);
    for (const auto& option : qt_options) {
        if (name != QLatin1String(option.name))
            continue;
        // The next argument counts only for an option that takes a value, has no "=", and is not
        // the last argument. With ["-style", "fusion"] at 0 the result is 2; "-style=fusion" gives
        // 1; "-style" as the last argument gives 1; "-reverse" always gives 1.
        const bool value_follows = option.takes_value && equals < 0 && index + 1 < arguments.size();
        return value_follows ? 2 : 1;
    }
    // Unknown names stay in the arguments; our own parser then accepts them or reports them.
    return 0;
}

// The arguments with Qt's own options taken out: they are Qt's, not errors of ours.
QStringList without_qt_options(const QStringList& arguments)
{
    QStringList ours;
    // i moves by hand: one step for an argument we keep, or the whole length of a Qt option. With
    // ["--ini", "a.ini", "-style", "fusion", "--plot"], "--ini" and "a.ini" are kept, the next two
    // are dropped together, and "--plot" is kept.
    for (qsizetype i = 0; i < arguments.size();) {
        const qsizetype qt_length = qt_option_length(arguments, i);
        if (qt_length == 0)
            ours << arguments[i++];
        // Adds nothing after an argument is kept, because qt_length is 0 then.
        i += qt_length;
    }
    return ours;
}

// Qt names the program in the help's first line by the path that started it, or not at
// all before the application exists; the operator knows it by its name.
QString help_text(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    // Keeps Qt's text from its first line break on, so only the first line is replaced by one that
    // names program_name.
    return QStringLiteral("Usage: %1 [options]").arg(program_name) + text.mid(text.indexOf(u'\n'));
}

// References to the option objects that parse_command_line creates as locals; an ExchangeOptions
// is valid only during that call.
struct ExchangeOptions {
    const QCommandLineOption& import_list;
    const QCommandLineOption& export_list;
    const QCommandLineOption& format;
    const QCommandLineOption& partial;
};

// Takes the options of a station list exchange into `result`; what is wrong with them,
// or nothing.
QString read_exchange(const QCommandLineParser& parser, const ExchangeOptions& options, CommandLine& result)
{
    const bool importing = parser.isSet(options.import_list);
    const bool exporting = parser.isSet(options.export_list);
    // Checked first, so the file name read below is the one for the single option given.
    if (importing && exporting)
        return QStringLiteral("--import und --export gehen nur einzeln");
    // When neither option is set, this reads the unset --export and gets an empty string, so
    // list_file stays empty. read_log_exchange relies on that.
    result.list_file = parser.value(importing ? options.import_list : options.export_list);
    // "--import=" sets the option with an empty value, which is caught here.
    if ((importing || exporting) && result.list_file.isEmpty())
        return QStringLiteral("%1: der Name der Datei fehlt").arg(QLatin1String(importing ? "--import" : "--export"));
    if (parser.isSet(options.format)) {
        // An unknown name leaves list_format empty. It is reported before the rule that --format
        // needs --import or --export, so a misspelt format is named even when it is used alone.
        result.list_format = list_format_named(parser.value(options.format));
        if (!result.list_format)
            return QStringLiteral("--format: \"%1\" ist keins der Formate csv und gqrx").arg(parser.value(options.format));
        if (!importing && !exporting)
            return QStringLiteral("--format gilt nur mit --import oder --export");
    }
    // Read even when it will be rejected, but on any error the caller discards result by returning
    // Error.
    result.import_partial = parser.isSet(options.partial);
    if (result.import_partial && !importing)
        return QStringLiteral("--import-partial gilt nur mit --import");
    return {};
}

// Takes the options of a log exchange into `result`; what is wrong with them, or nothing.
// The name says the format: ADIF (.adi) or our CSV, which alone is read back.
QString read_log_exchange(const QCommandLineParser& parser, const QCommandLineOption& import_log,
                          const QCommandLineOption& export_log, CommandLine& result)
{
    const bool importing = parser.isSet(import_log);
    const bool exporting = parser.isSet(export_log);
    // Neither option given: no error, and the action and log_file stay as they are.
    if (!importing && !exporting)
        return {};
    if (importing && exporting)
        return QStringLiteral("--import-log und --export-log gehen nur einzeln");
    // list_file is non-empty only when read_exchange accepted --import or --export with a name, so
    // list and log exchanges exclude each other.
    if (!result.list_file.isEmpty())
        return QStringLiteral("%1 geht nicht zusammen mit --import oder --export")
            .arg(QLatin1String(importing ? "--import-log" : "--export-log"));
    const QString option = QLatin1String(importing ? "--import-log" : "--export-log");
    result.log_file = parser.value(importing ? import_log : export_log);
    if (result.log_file.isEmpty())
        return QStringLiteral("%1: der Name der Datei fehlt").arg(option);
    // QFileInfo gives the part after the last dot, lowercased here: "Log.CSV" gives "csv",
    // "a.tar.adi" gives "adi", and a name without a dot gives an empty suffix, which both checks
    // below reject.
    const QString suffix = QFileInfo(result.log_file).suffix().toLower();
    if (importing && suffix != QLatin1String("csv"))
        return QStringLiteral("--import-log: \"%1\" ist keine CSV-Datei (.csv)").arg(result.log_file);
    if (exporting && suffix != QLatin1String("csv") && suffix != QLatin1String("adi"))
        return QStringLiteral("--export-log: \"%1\" endet weder auf .adi (ADIF) noch auf .csv").arg(result.log_file);
    // The log actions are set here, while Import and Export are set at the end of
    // parse_command_line. Help, Version and CheckSettings set there still override these.
    result.action = importing ? CommandLine::Action::ImportLog : CommandLine::Action::ExportLog;
    return {};
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    // Plain options: parse() only records them, and the Help or Version result at the end carries
    // the text for the caller to show.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Diese Hilfe zeigen."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Die Version zeigen."));
    const QCommandLineOption ini(QStringLiteral("ini"),
                                 QStringLiteral("Diese Einstellungsdatei lesen. Ohne sie gilt Zorvan.ini neben dem Programm, "
                                                "sonst $XDG_CONFIG_HOME/zorvan/Zorvan.ini (beim ersten Start angelegt)."),
                                 QStringLiteral("DATEI"));
    const QCommandLineOption simulator(QStringLiteral("simulator"),
                                       QStringLiteral("Mit dem eingebauten simulierten Empfänger statt einer seriellen Schnittstelle arbeiten."));
    const QCommandLineOption open_port(QStringLiteral("open-port"),
                                       QStringLiteral("Die Schnittstelle gleich beim Start öffnen (wie ein Klick auf @)."));
    const QCommandLineOption examples(QStringLiteral("example-stations"),
                                      QStringLiteral("Gibt es im Arbeitsverzeichnis keine zorvan.mdb, sie aus dieser Stationsliste anlegen."),
                                      QStringLiteral("LISTE"));
    const QCommandLineOption data_home(QStringLiteral("data-home"),
                                       QStringLiteral("In $XDG_DATA_HOME/zorvan (sonst ~/.local/share/zorvan) arbeiten; "
                                                      "der erste Start legt den Ordner mit der Beispielliste an."));
    const QCommandLineOption check(QStringLiteral("check-settings"),
                                   QStringLiteral("Die Einstellungsdatei lesen, sie nennen, die Leitung zeigen und beenden."));
    const QCommandLineOption rigctl(QStringLiteral("rigctl"),
                                    QStringLiteral("Hamlib-Programmen (Modell 2, NET rigctl) den Empfänger über diesen TCP-Port anbieten."),
                                    QStringLiteral("PORT"));
    const QCommandLineOption plot(QStringLiteral("plot"),
                                  QStringLiteral("Das Fenster Pegelverlauf gleich beim Start öffnen (wie F9)."));
    const QCommandLineOption level_log(QStringLiteral("level-log"),
                                       QStringLiteral("Jede Pegelmessung als CSV-Zeile an diese Datei anhängen "
                                                      "(statt [Log] Pegel= der Einstellungsdatei)."),
                                       QStringLiteral("DATEI"));
    const QCommandLineOption schedule(QStringLiteral("schedule"),
                                      QStringLiteral("Diesen Sendeplan (EiBi, sked-*.csv) in die Stationsdatei übernehmen "
                                                     "(statt [Sendeplan] Datei= der Einstellungsdatei)."),
                                      QStringLiteral("DATEI"));
    const QCommandLineOption schedule_window(QStringLiteral("schedule-window"),
                                             QStringLiteral("Das Fenster Sendeplan gleich beim Start öffnen (wie F11)."));
    const QCommandLineOption scan_window(QStringLiteral("scan-window"),
                                         QStringLiteral("Das Fenster Suchlauf gleich beim Start öffnen (wie F12)."));
    const QCommandLineOption log_window(QStringLiteral("log-window"),
                                        QStringLiteral("Das Fenster Logbuch gleich beim Start öffnen (wie F10)."));
    const QCommandLineOption import_list(QStringLiteral("import"),
                                         QStringLiteral("Die Stationen dieser Liste (Stationsliste Station;QRG;M;B oder "
                                                        "Gqrx-Lesezeichen) an die Stationsdatei anhängen und beenden; "
                                                        "schon vorhandene bleiben einmal."),
                                         QStringLiteral("DATEI"));
    const QCommandLineOption export_list(QStringLiteral("export"),
                                         QStringLiteral("Alle Stationen in diese Datei schreiben und beenden "
                                                        "(bookmarks.csv: als Gqrx-Lesezeichen)."),
                                         QStringLiteral("DATEI"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Das Format für --import und --export vorgeben: csv oder gqrx."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption partial(QStringLiteral("import-partial"),
                                     QStringLiteral("Hat die Liste fehlerhafte Zeilen, die übrigen trotzdem importieren."));
    const QCommandLineOption import_log(QStringLiteral("import-log"),
                                        QStringLiteral("Die Einträge dieses Logbuchs (CSV, wie --export-log es schreibt) "
                                                       "an das Logbuch der Stationsdatei anhängen und beenden; schon "
                                                       "vorhandene bleiben einmal."),
                                        QStringLiteral("DATEI"));
    const QCommandLineOption export_log(QStringLiteral("export-log"),
                                        QStringLiteral("Das Logbuch in diese Datei schreiben und beenden: .adi als ADIF, "
                                                       ".csv als CSV."),
                                        QStringLiteral("DATEI"));
    // Only the options added here are known to the parser; any other name makes parse() fail as an
    // unknown option.
    parser.addOptions({help, version, ini, simulator, open_port, examples, data_home, check, rigctl, plot, level_log,
                       schedule, schedule_window, scan_window, log_window, import_list, export_list, format, partial,
                       import_log, export_log});

    CommandLine result;
    // Qt's options are removed first, or parse() would reject them as unknown. The parser treats
    // the first element as the program name and skips it, so program_name is put there.
    QStringList argv = without_qt_options(arguments);
    argv.prepend(program_name);
    // Fails on an unknown option or an option that lacks its value; errorText names the problem.
    if (!parser.parse(argv)) {
        result.action = CommandLine::Action::Error;
        result.message = parser.errorText();
        return result;
    }
    // The console takes no positional arguments; only the first one is reported.
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message = QStringLiteral("Unbekanntes Argument: %1").arg(parser.positionalArguments().first());
        return result;
    }
    // value() gives an empty string for an option that is not set, which each field reads as "not
    // given on the command line".
    result.ini_file = parser.value(ini);
    result.simulator = parser.isSet(simulator);
    result.open_port = parser.isSet(open_port);
    result.example_stations = parser.value(examples);
    result.data_home = parser.isSet(data_home);
    result.plot = parser.isSet(plot);
    result.level_log = parser.value(level_log);
    result.schedule = parser.value(schedule);
    result.schedule_window = parser.isSet(schedule_window);
    result.scan_window = parser.isSet(scan_window);
    result.log_window = parser.isSet(log_window);
    // "--level-log=" or "--schedule=" with an empty value is an error and is not treated as
    // absent. names().first() gives "level-log" or "schedule" for the message.
    for (const QCommandLineOption* file_option : {&level_log, &schedule}) {
        if (parser.isSet(*file_option) && parser.value(*file_option).isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.message = QStringLiteral("--%1: der Name der Datei fehlt").arg(file_option->names().first());
            return result;
        }
    }
    if (parser.isSet(rigctl)) {
        // "0", "65536" or "abc" all come back empty and end the parse as an error.
        result.rigctl_port = tcp_port_of(parser.value(rigctl));
        if (!result.rigctl_port) {
            result.action = CommandLine::Action::Error;
            result.message = QStringLiteral("--rigctl: \"%1\" ist kein TCP-Port (1 bis 65535)").arg(parser.value(rigctl));
            return result;
        }
    }
    // Runs before read_log_exchange, which depends on the list_file filled in here.
    if (const QString wrong = read_exchange(parser, {import_list, export_list, format, partial}, result); !wrong.isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message = wrong;
        return result;
    }
    if (const QString wrong = read_log_exchange(parser, import_log, export_log, result); !wrong.isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message = wrong;
        return result;
    }
    // Priority order: help, then version, then check-settings, then import, then export. An action
    // set by read_log_exchange stays only when none of the first three is given. Without any of
    // these the action stays Run.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        result.message = help_text(parser);
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        // ZORVAN_VERSION must expand to a string literal, because QStringLiteral accepts only
        // literals.
        result.message = QStringLiteral("%1 %2").arg(program_name, QStringLiteral(ZORVAN_VERSION));
    } else if (parser.isSet(check)) {
        result.action = CommandLine::Action::CheckSettings;
    } else if (parser.isSet(import_list)) {
        result.action = CommandLine::Action::Import;
    } else if (parser.isSet(export_list)) {
        result.action = CommandLine::Action::Export;
    }
    return result;
}

std::optional<quint16> tcp_port_of(const QString& text)
{
    bool ok = false;
    // Base 10. ok is false for empty text, a sign or any non-digit, and for values too large for
    // uint.
    const uint port = text.toUInt(&ok);
    // 0 and anything above 65535 are rejected: "65535" gives 65535, "65536" gives nothing.
    if (!ok || port == 0 || port > std::numeric_limits<quint16>::max())
        return std::nullopt;
    return static_cast<quint16>(port);
}

} // namespace zorvan
