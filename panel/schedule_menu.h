// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station_store.h"

#include <QObject>

class QAction;
class QTableView;

namespace zorvan {

class FileChooser;
class Prompter;
class ScheduleTable;
class ScheduleWatch;
class ScheduleWindow;

// "Sendeplan importieren …" in the station grid's right-click menu, beside the station
// list's own entries: a schedule file goes into the station file the store has open, and
// the schedule window shows what came in.
class ScheduleMenu : public QObject {
    Q_OBJECT
public:
    // What the import changes (the schedule the lookup and its window read) and where it
    // shows; the store names the station file the schedule is kept in.
    struct Schedule {
        ScheduleTable& table;
        ScheduleWatch& watch;
        ScheduleWindow& window;
    };

    ScheduleMenu(QTableView& grid, StationStore& store, const Schedule& schedule, Prompter& prompter,
                 FileChooser& files);

    // Puts the schedule file in place of the one in the station file; the message says
    // what came in, or why nothing did.
    StoreStatus import_file(const QString& path);

private:
    void Sendeplan_importieren_Click();

    StationStore& m_store;
    Schedule m_schedule;
    Prompter& m_prompter;
    FileChooser& m_files;
};

} // namespace zorvan
