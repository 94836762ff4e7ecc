// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan.h"
#include "scan_lists.h"
#include "scan_plan.h"
#include "scan_types.h"
#include "toggle_window.h"

#include <QString>

#include <array>
#include <chrono>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class QTableWidget;

namespace zorvan {

class FileChooser;
class Prompter;
class ReceiverControl;
class ScanChart;
class ScheduleTable;
class ScheduleWatch;
class StationStore;

// The "Suchlauf" window: what to scan (the station list, a band, or the schedule's
// broadcasts on the air now), when a channel counts as busy and what to do there; the
// scan's progress, the busy channels found, and the band's occupancy as a chart. F12
// opens and closes it, as in the main window. The settings of the last start are kept in
// a file of their own for the next one. The scan itself never writes the station file:
// only "In Stationsliste" does, for the channel the operator chose.
class ScanWindow : public ToggleWindow {
    Q_OBJECT
public:
    struct Wiring {
        Scan& scan;
        ReceiverControl& control;
        StationStore& store;
        const ScheduleTable& schedule;
        ScheduleWatch& watch; // the schedule's clock, and its news of a new schedule
        Prompter& prompter;
        FileChooser& files;
    };

    // `minimum_dwell`: the shortest "Verweilzeit" the line allows, also its default.
    // `settings_path`: the file the last settings are kept in.
    ScanWindow(const Wiring& wiring, std::chrono::milliseconds minimum_dwell, QString settings_path,
               QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The entries of "Bereich", in its order.
    enum class Source { Stations, Range, Schedule };
    // A busy channel of the list "Gefunden": its strongest reading.
    struct Found {
        ScanReading strongest;
        QString name;
    };

    void build();
    void wire();
    void offer_schedule();
    void Bereich_Change();
    void Bei_Signal_Change();
    void Start_Click();
    void Stopp_Click();
    void Weiter_Click();
    void Gefunden_DblClick(int row);
    void Bandbelegung_Click(int index);
    void tune_to(int index, qint64 hz);
    void In_Stationsliste_Click();
    void Bild_speichern_Click();
    void CSV_speichern_Click();

    // The channels to scan, or why there are none, next to the field at fault.
    ScanPlan channels() const;
    bool show_error(const ScanInputError& error);
    void clear_errors();
    void started(double threshold);
    void channel_started(int index);
    void take_reading(const ScanReading& reading);
    void show_found(int row);
    void state_changed();
    void show_progress();
    QString name_of(const ScanReading& reading) const;
    Source source() const;

    void load_settings();
    void save_settings() const;

    Scan& m_scan;
    ReceiverControl& m_control;
    StationStore& m_store;
    const ScheduleTable& m_schedule;
    ScheduleWatch& m_watch;
    Prompter& m_prompter;
    FileChooser& m_files;
    const std::chrono::milliseconds m_minimum_dwell;
    const QString m_settings_path;

    QComboBox* m_source = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_step = nullptr;
    QLineEdit* m_threshold = nullptr;
    QSpinBox* m_dwell = nullptr;
    QComboBox* m_on_signal = nullptr;
    QSpinBox* m_hold = nullptr;
    QSpinBox* m_passes = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_resume = nullptr;
    QShortcut* m_space = nullptr;
    // The reason shown next to each field, by ScanField.
    std::array<QLabel*, 6> m_errors{};
    QLabel* m_channel = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_note = nullptr;
    ScanChart* m_chart = nullptr;
    QTableWidget* m_found_list = nullptr;
    QPushButton* m_to_stations = nullptr;
    QPushButton* m_save_picture = nullptr;
    QPushButton* m_save_csv = nullptr;

    ChannelNames m_station_names;
    std::vector<Found> m_found;
    // Every reading of the scan started last, for the CSV.
    std::vector<ScanReading> m_readings;
};

} // namespace zorvan
