// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule_menu.h"

#include "file_chooser.h"
#include "prompter.h"
#include "schedule_import.h"
#include "schedule_store.h"

#include <QAction>
#include <QTableView>

namespace zorvan {

ScheduleMenu::ScheduleMenu(QTableView& grid, StationStore& store, ScheduleTable& schedule, Prompter& prompter,
                           FileChooser& files)
    : m_store(store), m_schedule(schedule), m_prompter(prompter), m_files(files)
{
    // ActionsContextMenu turns the actions added to the grid into its right-click menu. The new
    // entry is parented to the grid, so it lives and dies with the grid.
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* import = new QAction(QStringLiteral("Sendeplan importieren …"), &grid);
    import->setObjectName(QStringLiteral("Sendeplan_importieren"));
    grid.addAction(import);
    connect(import, &QAction::triggered, this, [this] { Sendeplan_importieren_Click(); });
}

StoreStatus ScheduleMenu::import_file(const QString& path)
{
    // The schedule is touched only when the station file takes writes. A failed check comes back
    // as the status, with the schedule left as it was.
    StoreStatus status = m_store.check_writable();
    if (status)
        status = import_schedule(path, ScheduleStore(m_store.path()), m_schedule);
    emit schedule_replaced();
    return status;
}

void ScheduleMenu::Sendeplan_importieren_Click()
{
    const QString path = m_files.file_to_open(QStringLiteral("Sendeplan importieren"),
                                              QStringLiteral("Sendeplan (*.csv);;Alle Dateien (*)"));
    // With no path chosen, nothing is imported and neither signal goes out.
    if (path.isEmpty())
        return;
    const StoreStatus outcome = import_file(path);
    // A failure reaches the operator as an error and `imported` stays silent; `schedule_replaced`
    // has already gone out from import_file.
    if (!outcome) {
        m_prompter.report_error(QStringLiteral("Sendeplan"), outcome.message);
        return;
    }
    emit imported(outcome.message);
}

} // namespace zorvan
