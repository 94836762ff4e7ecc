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

// "Sendeplan importieren …" in the station grid's right-click menu, beside the station
// list's own entries: a schedule file goes into the station file the store has open, and
// says what came in, for the schedule window to show.
class ScheduleMenu : public QObject {
    Q_OBJECT
public:
    // The import changes `schedule`, which the lookup and the schedule window read; the
    // store names the station file the schedule is kept in.
    ScheduleMenu(QTableView& grid, StationStore& store, ScheduleTable& schedule, Prompter& prompter,
                 FileChooser& files);

    // Puts the schedule file in place of the one in the station file; the message says
    // what came in, or why nothing did.
    StoreStatus import_file(const QString& path);

signals:
    // After every import, whether or not it took: whoever reads the schedule lets go of
    // the rows of the old one at once.
    void schedule_replaced();
    // The operator's import came in; `message` says what it brought.
    void imported(const QString& message);

private:
    void Sendeplan_importieren_Click();

    StationStore& m_store;
    ScheduleTable& m_schedule;
    Prompter& m_prompter;
    FileChooser& m_files;
};

} // namespace zorvan
