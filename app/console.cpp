// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include "band.h"
#include "log_fill.h"
#include "schedule_menu.h"
#include "schedule_store.h"
#include "simulated_setup.h"
#include "station_file.h"
#include "station_exchange_menu.h"
#include "station_section.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace zorvan {

namespace {

// Each problem goes on its own line on standard error, prefixed with the program name; an empty
// list prints nothing.
void report_problems(const QStringList& problems)
{
    for (const QString& problem : problems)
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(problem));
}

// The scan's last settings, in the user's configuration folder beside the console's own.
QString scan_settings_path()
{
    // The generic config location of QStandardPaths, with the file in its zorvan subfolder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("zorvan/suchlauf.conf"));
}

} // namespace

// The order of the steps matters. The port comes before the receiver, and the receiver before the
// window built on it. m_dialogs must be set before open_stations, which may ask the operator
// questions. open_stations opens the store that load_schedule reads. open_schedule creates the
// schedule watch and table that the log's fill and prepare_scan use.
Console::Console(EventLoop& loop, const CommandLine& command, const QString& executable_dir, Dialogs* dialogs)
{
    const SettingsChoice choice = find_settings_file(command.ini_file, executable_dir);
    // A problem finding the settings file is reported, but construction goes on with choice.path.
    if (!choice.message.isEmpty())
        report_problems({choice.message});
    const SettingsFile settings(choice.path);
    SerialPort& port = make_port(loop, command, settings);
    m_receiver = std::make_unique<Receiver>(port, loop);
    m_window = std::make_unique<Ulmat>(*m_receiver);
    m_port_settings = load_port_settings(port, ReceiverLink::design_send_interval, settings);
    // The send interval from the settings replaces the design value passed to load_port_settings
    // as soon as the port settings are loaded.
    m_receiver->control().set_send_interval(m_port_settings.send_interval);
    m_window->show_line_settings(m_port_settings.caption, m_port_settings.problems);
    report_problems(m_port_settings.problems);
    log_line_changes();
    if (!dialogs) {
        // Parented to the window, and owned by m_qt_dialogs for as long as the Console lives.
        m_qt_dialogs = std::make_unique<QtDialogs>(m_window.get());
        dialogs = m_qt_dialogs.get();
    }
    m_dialogs = dialogs;
    open_stations(loop, command);
    start_rigctl(loop, command, settings);
    record_levels(loop, command, settings);
    open_schedule(loop, command, settings);
    open_log(loop);
    prepare_scan(port);
}

Console::~Console() = default;

void Console::open_schedule(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    const auto utc_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    const FrontPanel& panel = m_window->panel();
    m_schedule_watch = std::make_unique<ScheduleWatch>(m_schedule, m_receiver->link(), *panel.status.frequency, loop, utc_now);
    // Created with new and parented to the main window, which deletes it along with itself.
    m_schedule_window = new ScheduleWindow(m_schedule, *m_schedule_watch, m_receiver->control(), m_store, *m_dialogs,
                                           m_window.get());
    QObject::connect(m_window.get(), &Ulmat::schedule_key_pressed, m_schedule_window, &ScheduleWindow::toggle);
    m_schedule_menu = std::make_unique<ScheduleMenu>(*panel.stations.grid, m_store, m_schedule, *m_dialogs, *m_dialogs);
    QObject::connect(m_schedule_menu.get(), &ScheduleMenu::schedule_replaced, m_schedule_watch.get(),
                     &ScheduleWatch::refresh);
    QObject::connect(m_schedule_menu.get(), &ScheduleMenu::imported, m_schedule_window, &ScheduleWindow::show_import);
    // Comes last, because importing at start goes through m_schedule_menu, created just above.
    load_schedule(command, settings);
}

void Console::load_schedule(const CommandLine& command, const SettingsFile& settings)
{
    // The schedule kept in the station file is loaded only when the store opened. A load problem
    // is reported, and whatever ended up in kept is assigned to the table anyway.
    if (m_store.is_open()) {
        std::vector<ScheduleEntry> kept;
        const StoreStatus loaded = ScheduleStore(m_store.path()).load(kept);
        if (!loaded)
            report_problems({loaded.message});
        m_schedule.assign(std::move(kept));
    }
    // The command line's file takes precedence over [Sendeplan] Datei= in the settings; when both
    // are empty, nothing is imported.
    QString path = command.schedule;
    if (path.isEmpty())
        path = settings.read_or_empty(QStringLiteral("Sendeplan"), QStringLiteral("Datei"));
    if (path.isEmpty())
        return;
    const StoreStatus imported = m_schedule_menu->import_file(path);
    report_problems({imported.message});
    // A failed import is also shown in a dialog, once the window is up.
    if (!imported)
        report_later(QStringLiteral("Sendeplan"), imported.message);
}

void Console::open_log(EventLoop& loop)
{
    m_log = std::make_unique<LogStore>(m_store);
    // Captures this and reads the link, level history, store and schedule only when the log window
    // asks for a new entry, so each entry reflects the state at that moment.
    auto fill = [this] {
        return fill_log_entry({m_receiver->link(), m_history, m_store, m_schedule,
                               [] { return QDateTime::currentMSecsSinceEpoch(); }});
    };
    const LogWindow::Wiring wiring{*m_log,      m_store, loop, m_receiver->control(), *m_dialogs, fill,
                                   [] { return QDateTime::currentDateTimeUtc(); }};
    m_log_window = new LogWindow(wiring, m_window.get());
    QObject::connect(m_window.get(), &Ulmat::log_key_pressed, m_log_window, &LogWindow::toggle);
    QObject::connect(m_window.get(), &Ulmat::log_entry_key_pressed, m_log_window, &LogWindow::make_entry);
}

void Console::prepare_scan(const SerialPort& port)
{
    m_scan = std::make_unique<Scan>(m_receiver->link(), m_receiver->control(),
                                    [] { return QDateTime::currentDateTimeUtc(); });
    // The baud rate is the text before the first comma of the port's settings; toInt gives 0 if
    // that is not a number.
    const int baud = port.settings().section(QLatin1Char(','), 0, 0).toInt();
    const ScanWindow::Wiring wiring{*m_scan,           m_receiver->control(), m_store,   m_schedule,
                                    *m_schedule_watch, *m_dialogs,            *m_dialogs};
    // The shortest dwell per channel is derived from the baud rate and the send interval actually
    // in use.
    m_scan_window = new ScanWindow(wiring, Scan::minimum_dwell(baud, m_port_settings.send_interval),
                                   scan_settings_path(), m_window.get());
    QObject::connect(m_window.get(), &Ulmat::scan_key_pressed, m_scan_window, &ScanWindow::toggle);
}

void Console::report_later(const QString& title, const QString& message)
{
    // A zero-delay single shot runs once control returns to the event loop, which is after
    // construction. Because m_window is the context, it is dropped if the window is destroyed
    // first. title and message are captured by value, so they outlive the caller's strings.
    QTimer::singleShot(0, m_window.get(), [this, title, message] { m_dialogs->report_error(title, message); });
}

void Console::record_levels(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    const auto utc_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_recorder = std::make_unique<LevelRecorder>(m_receiver->link(), m_history, utc_now);
    // A window of the main window's: closing the main window still ends the program.
    m_plot = new LevelPlotWindow(m_history, utc_now, loop, *m_dialogs, *m_dialogs, m_window.get());
    QObject::connect(m_window.get(), &Ulmat::plot_key_pressed, m_plot, &LevelPlotWindow::toggle);
    QString path = command.level_log;
    // --level-log takes precedence over [Log] Pegel=; when both are empty, no level log is kept.
    if (path.isEmpty())
        path = settings.read_or_empty(QStringLiteral("Log"), QStringLiteral("Pegel"));
    if (path.isEmpty())
        return;
    m_level_log = std::make_unique<LevelLog>(path);
    // The writing thread reports; the message shows once, on the window thread.
    QObject::connect(m_level_log.get(), &LevelLog::failed, m_window.get(), [this](const QString& message) {
        report_problems({message});
        m_dialogs->report_error(QStringLiteral("Pegel-Log"), message);
    });
    // The recorder writes each reading to the log as well as to m_history from here on.
    m_recorder->set_log(m_level_log.get());
}

void Console::start_rigctl(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    const QString section = QStringLiteral("Rigctl");
    std::optional<quint16> port = command.rigctl_port;
    // A port given on the command line takes precedence. Otherwise an empty [Rigctl] Port= means
    // no server, and a malformed one is reported and also means no server.
    if (!port) {
        const QString text = settings.read_or_empty(section, QStringLiteral("Port"));
        if (text.isEmpty())
            return;
        port = tcp_port_of(text);
        if (!port) {
            report_problems({QStringLiteral("%1: [Rigctl] Port=%2 ist kein TCP-Port; kein rigctl-Server")
                                 .arg(settings.path(), text)});
            return;
        }
    }
    const QString address = settings.read_or_empty(section, QStringLiteral("Listen"));
    m_rigctl = std::make_unique<RigctlServer>(*m_receiver, loop);
    QString error;
    // When listening fails, the server is dropped and rigctl() returns null; the console keeps
    // running.
    if (!m_rigctl->listen(address, *port, error)) {
        report_problems({QStringLiteral("rigctl-Server: %1; die Konsole läuft ohne ihn").arg(error)});
        m_rigctl.reset();
        return;
    }
    // A warning printed only when [Rigctl] Listen= names an address, since clients there can then
    // reach the server.
    if (!address.isEmpty())
        report_problems({QStringLiteral("rigctl-Server auf %1:%2 ist aus dem Netz erreichbar; das Protokoll kennt "
                                        "keine Anmeldung, jeder dort kann den Empfänger steuern")
                             .arg(address)
                             .arg(m_rigctl->port())});
}

void Console::log_line_changes()
{
    const ReceiverLink& link = m_receiver->link();
    // The link is both sender and context, so the connection ends with the link and the captured
    // reference is never used after it.
    QObject::connect(&link, &ReceiverLink::line_state_changed, &link, [&link] {
        const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
        std::fprintf(stderr, "%s zorvan-console: %s\n", qPrintable(stamp), qPrintable(link.line_words()));
    });
}

SerialPort& Console::make_port(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    // The simulated setup owns the line it returns. Both it and m_serial are declared first among
    // the members, so they are destroyed last, after everything that uses the port.
    if (command.simulator) {
        m_simulated = std::make_unique<SimulatedSetup>(loop);
        m_simulated->receiver.set_band(Band::built_in());
        return m_simulated->line;
    }
    m_serial = make_serial_port(settings);
    return *m_serial;
}

void Console::open_stations(EventLoop& loop, const CommandLine& command)
{
    QStringList problems;
    // Problems found while opening are collected here and printed once the station section exists.
    const OpenedStationFile opened = open_station_file(m_store, command.example_stations, problems, m_dialogs);
    const FrontPanel& panel = m_window->panel();
    const StationSection::Wiring wiring{*m_window, panel.stations, m_receiver->link(), m_receiver->control(),
                                        m_window->flags(), loop};
    m_stations = std::make_unique<StationSection>(wiring, m_store, *m_dialogs);
    m_exchange = std::make_unique<StationExchangeMenu>(*panel.stations.grid, m_store, *m_dialogs, *m_dialogs,
                                                       JetReader::installed());
    report_problems(problems);
    // The operator was asked about an empty file, or told about an old one, already.
    if (opened.status.message.isEmpty() || m_store.found_empty_file() || opened.told)
        return;
    report_later(QStringLiteral("Datenbank"), opened.status.message);
}

// Clicking the switch runs the same code as the operator's own click.
void Console::open_port() { m_window->panel().port_switch->click(); }

} // namespace zorvan
