// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command_line.h"
#include "event_loop.h"
#include "level_history.h"
#include "level_log.h"
#include "level_plot_window.h"
#include "level_recorder.h"
#include "log_store.h"
#include "log_window.h"
#include "dialogs.h"
#include "receiver.h"
#include "scan.h"
#include "scan_window.h"
#include "rigctl_server.h"
#include "schedule_table.h"
#include "schedule_watch.h"
#include "schedule_window.h"
#include "serial_port.h"
#include "settings_file.h"
#include "station_store.h"
#include "ulmat.h"

#include <memory>

namespace zorvan {

class ScheduleMenu;
class StationExchangeMenu;
class StationSection;
struct SimulatedSetup;

// Everything one running console is made of, wired together: the line (a real serial
// port or the simulated receiver), the window with its link, the station store and
// the database section. The members go in the reverse order of their declaration: each
// piece before what it works with.
class Console {
public:
    // `dialogs` answers the window's questions, messages and file dialogs (a test's own);
    // without it they are the desktop's, over the window.
    Console(EventLoop& loop, const CommandLine& command, const QString& executable_dir, Dialogs* dialogs = nullptr);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Ulmat& window() { return *m_window; }
    Receiver& receiver() { return *m_receiver; }
    // The network server, when one runs.
    RigctlServer* rigctl() { return m_rigctl.get(); }
    StationStore& store() { return m_store; }
    // Windows of the main window's, opened and closed by F9 and F11.
    LevelPlotWindow& plot_window() { return *m_plot; }
    ScheduleWindow& schedule_window() { return *m_schedule_window; }
    // F10's window, the log.
    LogWindow& log_window() { return *m_log_window; }
    // F12's window, and the scan it starts.
    ScanWindow& scan_window() { return *m_scan_window; }
    Scan& scan() { return *m_scan; }
    // The level log, when one is kept.
    LevelLog* level_log() { return m_level_log.get(); }
    const PortSettings& port_settings() const { return m_port_settings; }
    // Opens the line as a click on the port switch would.
    void open_port();

private:
    SerialPort& make_port(EventLoop& loop, const CommandLine& command, const SettingsFile& settings);
    void open_stations(EventLoop& loop, const CommandLine& command);
    // Serves Hamlib's network clients when the command line or the settings ask for it.
    void start_rigctl(EventLoop& loop, const CommandLine& command, const SettingsFile& settings);
    // One line on standard error, with the time, for each change of the line's state.
    void log_line_changes();
    // The level history, the plot window that draws it, and the level log when the
    // command line or the settings name one.
    void record_levels(EventLoop& loop, const CommandLine& command, const SettingsFile& settings);
    // The schedule's lookup, its window and the grid's import entry; then the schedule.
    void open_schedule(EventLoop& loop, const CommandLine& command, const SettingsFile& settings);
    // The schedule the station file keeps, then the one to import at start, if any.
    void load_schedule(const CommandLine& command, const SettingsFile& settings);
    // The log in the station file, and its window, whose new entries are filled from the
    // receiver, the level history, the station list and the schedule.
    void open_log(EventLoop& loop);
    // The scan and its window, which names channels after the schedule and offers its
    // broadcasts: made once the schedule is loaded.
    void prepare_scan(const SerialPort& port);
    // Shown once the window is up; the receiver side works meanwhile.
    void report_later(const QString& title, const QString& message);

    std::unique_ptr<SerialPort> m_serial;
    std::unique_ptr<SimulatedSetup> m_simulated;
    std::unique_ptr<Receiver> m_receiver;
    PortSettings m_port_settings;
    StationStore m_store;
    std::unique_ptr<LogStore> m_log;
    LevelHistory m_history;
    ScheduleTable m_schedule;
    // Before the window, whose scan window works with it till the end.
    std::unique_ptr<Scan> m_scan;
    std::unique_ptr<LevelLog> m_level_log;
    // Owns the plot and schedule windows, as their parent: they go with it, and their
    // teardown touches nothing of what went before.
    std::unique_ptr<Ulmat> m_window;
    LevelPlotWindow* m_plot = nullptr;
    ScheduleWindow* m_schedule_window = nullptr;
    ScanWindow* m_scan_window = nullptr;
    LogWindow* m_log_window = nullptr;
    std::unique_ptr<QtDialogs> m_qt_dialogs;
    Dialogs* m_dialogs = nullptr;
    std::unique_ptr<StationSection> m_stations;
    std::unique_ptr<StationExchangeMenu> m_exchange;
    std::unique_ptr<LevelRecorder> m_recorder;
    std::unique_ptr<ScheduleWatch> m_schedule_watch;
    std::unique_ptr<ScheduleMenu> m_schedule_menu;
    std::unique_ptr<RigctlServer> m_rigctl;
};

} // namespace zorvan
