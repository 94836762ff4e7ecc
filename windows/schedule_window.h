// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schedule_entry.h"
#include "toggle_window.h"


#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorvan {

class Prompter;
class ReceiverControl;
class ScheduleTable;
class ScheduleWatch;
class StationStore;

// The "Sendeplan" window: everything on the air now across the bands, filtered by a
// text in station, language or target, with the broadcasts at the receiver's frequency
// highlighted. A double-click tunes the receiver there; "In Stationsliste" copies the
// chosen broadcast into the station list. F11 opens and closes it, as in the main window.
class ScheduleWindow : public ToggleWindow {
    Q_OBJECT
public:
    ScheduleWindow(const ScheduleTable& table, ScheduleWatch& watch, ReceiverControl& control, StationStore& store,
                   Prompter& prompter, QWidget* parent = nullptr);

    // A line above the list: what the last import brought.
    void show_note(const QString& text);
    // What an import brought, in the window, which opens for it.
    void show_import(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void Filter_Change();
    void highlight();
    void Liste_DblClick(int row);
    void In_Stationsliste_Click();
    const ScheduleEntry* entry_at(int row) const;

    const ScheduleTable& m_table;
    ScheduleWatch& m_watch;
    ReceiverControl& m_control;
    StationStore& m_store;
    Prompter& m_prompter;
    QLineEdit* m_filter = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_to_stations = nullptr;
    // The rows of the list, in its order.
    std::vector<const ScheduleEntry*> m_shown;
};

} // namespace zorvan
