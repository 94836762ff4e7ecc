#include "console.h"

#include "qt_serial_port.h"
#include "simulated_setup.h"
#include "station_file.h"
#include "station_exchange_menu.h"
#include "station_section.h"

#include <QDateTime>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace zorvan {

namespace {

void report_problems(const QStringList& problems)
{
    for (const QString& problem : problems)
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(problem));
}

} // namespace

Console::Console(EventLoop& loop, const CommandLine& command, const QString& executable_dir)
{
    const SettingsChoice choice = find_settings_file(command.ini_file, executable_dir);
    if (!choice.message.isEmpty())
        report_problems({choice.message});
    const SettingsFile settings(choice.path);
    SerialPort& port = make_port(loop, command, settings);
    m_receiver = std::make_unique<Receiver>(port, loop);
    m_window = std::make_unique<Ulmat>(*m_receiver);
    m_port_settings = load_port_settings(port, m_receiver->link().senden(), settings);
    m_window->show_line_settings(m_port_settings.caption, m_port_settings.problems);
    report_problems(m_port_settings.problems);
    log_line_changes();
    m_prompter = std::make_unique<MessageBoxPrompter>(m_window.get());
    open_stations(command);
    start_rigctl(loop, command, settings);
    record_levels(loop, command, settings);
}

void Console::record_levels(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    const auto utc_now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_recorder = std::make_unique<LevelRecorder>(m_receiver->link(), m_history, utc_now);
    // A window of the main window's: closing the main window still ends the program.
    m_plot = std::make_unique<LevelPlotWindow>(m_history, utc_now, loop, *m_prompter, m_window.get());
    QObject::connect(m_window.get(), &Ulmat::plot_key_pressed, m_plot.get(), [this] { toggle_plot(); });
    QString path = command.level_log;
    if (path.isEmpty())
        path = settings.read_setting(QStringLiteral("Log"), QStringLiteral("Pegel"), setting_missing);
    if (path == setting_missing || path.isEmpty())
        return;
    m_level_log = std::make_unique<LevelLog>(path);
    // The writing thread reports; the message shows once, on the window thread.
    QObject::connect(m_level_log.get(), &LevelLog::failed, m_window.get(), [this](const QString& message) {
        report_problems({message});
        m_prompter->report_error(QStringLiteral("Pegel-Log"), message);
    });
    m_recorder->set_log(m_level_log.get());
}

void Console::start_rigctl(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    const QString section = QStringLiteral("Rigctl");
    std::optional<quint16> port = command.rigctl_port;
    if (!port) {
        const QString text = settings.read_setting(section, QStringLiteral("Port"), setting_missing);
        if (text == setting_missing || text.isEmpty())
            return;
        bool ok = false;
        const uint number = text.toUInt(&ok);
        if (!ok || number == 0 || number > 65535) {
            report_problems({QStringLiteral("%1: [Rigctl] Port=%2 ist kein TCP-Port; kein rigctl-Server")
                                 .arg(settings.path(), text)});
            return;
        }
        port = static_cast<quint16>(number);
    }
    QString address = settings.read_setting(section, QStringLiteral("Listen"), setting_missing);
    if (address == setting_missing)
        address.clear();
    m_rigctl = std::make_unique<RigctlServer>(*m_receiver, loop);
    QString error;
    if (!m_rigctl->listen(address, *port, error)) {
        report_problems({QStringLiteral("rigctl-Server: %1; die Konsole läuft ohne ihn").arg(error)});
        m_rigctl.reset();
        return;
    }
    if (!address.isEmpty())
        report_problems({QStringLiteral("rigctl-Server auf %1:%2 ist aus dem Netz erreichbar; das Protokoll kennt "
                                        "keine Anmeldung, jeder dort kann den Empfänger steuern")
                             .arg(address)
                             .arg(m_rigctl->port())});
}

void Console::toggle_plot()
{
    if (!m_plot_placed) {
        constexpr int gap = 8;
        const QRect main = m_window->frameGeometry();
        m_plot->move(main.right() + gap, main.top());
        m_plot_placed = true;
    }
    m_plot->toggle();
}

void Console::log_line_changes()
{
    ReceiverLink& link = m_receiver->link();
    QObject::connect(&link, &ReceiverLink::line_state_changed, &link, [&link] {
        const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
        std::fprintf(stderr, "%s zorvan-console: %s\n", qPrintable(stamp), qPrintable(link.line_words()));
    });
}

Console::~Console()
{
    // The server, the section and the window talk to the receiver, the store and the
    // port: they go first.
    m_rigctl.reset();
    m_plot.reset();
    m_recorder.reset();
    m_level_log.reset();
    m_exchange.reset();
    m_stations.reset();
    m_window.reset();
}

SerialPort& Console::make_port(EventLoop& loop, const CommandLine& command, const SettingsFile& settings)
{
    if (command.simulator) {
        m_simulated = std::make_unique<SimulatedSetup>(loop);
        m_simulated->receiver.set_drifting(true);
        return m_simulated->line;
    }
    m_serial = std::make_unique<QtSerialPort>();
    const QString device = settings.read_setting(QStringLiteral("RS232"), QStringLiteral("Device"), setting_missing);
    if (device != setting_missing && !device.isEmpty())
        m_serial->set_device_path(device);
    return *m_serial;
}

void Console::open_stations(const CommandLine& command)
{
    QStringList problems;
    const StoreStatus opened = open_station_file(m_store, command.example_stations, problems);
    m_stations = std::make_unique<StationSection>(*m_window, m_store, *m_prompter);
    m_files = std::make_unique<DialogFileChooser>(m_window.get());
    if (auto* grid = m_window->findChild<QTableView*>(QStringLiteral("Tabelle")))
        m_exchange = std::make_unique<StationExchangeMenu>(*grid, m_store, *m_prompter, *m_files);
    report_problems(problems);
    if (opened.message.isEmpty())
        return;
    // Shown once the window is up; the receiver side works meanwhile.
    QTimer::singleShot(0, m_window.get(), [this, message = opened.message] {
        m_prompter->report_error(QStringLiteral("Datenbank"), message);
    });
}

void Console::open_port()
{
    if (auto* button = m_window->findChild<QPushButton*>(QStringLiteral("RS232_switch")))
        button->click();
}

} // namespace zorvan
