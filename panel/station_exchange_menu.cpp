// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_exchange_menu.h"

#include "file_chooser.h"
#include "prompter.h"
#include "station_exchange.h"
#include "station_store.h"

#include <QAction>
#include <QTableView>

#include <utility>

namespace zorvan {

namespace {

// Each title names the chooser and every prompt of its action. The two export filters are also
// compared as plain text to learn which one the operator picked.
const QString import_title = QStringLiteral("Stationsliste importieren");
const QString export_title = QStringLiteral("Stationsliste exportieren");
const QString list_filter = QStringLiteral("Stationsliste (*.csv)");
const QString gqrx_filter = QStringLiteral("Gqrx-Lesezeichen (bookmarks.csv)");

// What is wrong with a list: the damage of an old station file, then the refused lines.
QString faults_text(const ListReading& reading)
{
    QStringList faults;
    if (!reading.damage.isEmpty())
        faults << reading.damage;
    if (!reading.list.refused.empty())
        faults << QStringLiteral("Diese Zeilen sind fehlerhaft:\n%1").arg(refused_lines_text(reading.list.refused));
    // With neither damage nor refused lines the text is empty, so callers build it only for a
    // partial reading.
    return faults.join(u'\n');
}

} // namespace

StationExchangeMenu::StationExchangeMenu(QTableView& grid, StationStore& store, Prompter& prompter, FileChooser& files,
                                         JetReader jet)
    : m_store(store), m_prompter(prompter), m_files(files), m_jet(std::move(jet)),
      m_import(new QAction(QStringLiteral("Importieren …"), &grid)),
      m_export(new QAction(QStringLiteral("Exportieren …"), &grid))
{
    // Actions added to the grid show in its right-click menu in the order added, after any added
    // earlier.
    grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid.addAction(m_import);
    grid.addAction(m_export);
    connect(m_import, &QAction::triggered, this, [this] { import_Click(); });
    connect(m_export, &QAction::triggered, this, [this] { export_Click(); });
}

void StationExchangeMenu::import_Click()
{
    const QString path = m_files.file_to_open(
        import_title, QStringLiteral("Stationslisten, Gqrx-Lesezeichen und alte Stationsdateien (*.csv *.mdb);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    const ListReading reading = read_station_list(path, std::nullopt, m_jet);
    // A reading that carries an error is reported as it stands, and nothing else in it is looked
    // at.
    if (!reading.error.isEmpty()) {
        m_prompter.report_error(import_title, reading.error);
        return;
    }
    // Partial means refused lines or damage. For example, 3 valid records and 1 refused line lead
    // to the question about importing the 3; 0 valid records lead to the error below instead.
    const bool partial = !reading.list.refused.empty() || !reading.damage.isEmpty();
    // A partial list with no valid station is refused outright, since there would be nothing to
    // agree to.
    if (partial && reading.list.records.empty()) {
        m_prompter.report_error(import_title, QStringLiteral("Die Liste enthält keine gültige Station.\n%1")
                                                  .arg(faults_text(reading)));
        return;
    }
    if (partial && !partial_agreed(reading)) {
        m_prompter.inform(import_title, QStringLiteral("Nichts importiert."));
        return;
    }
    const ImportResult result = import_station_list(m_store, reading, partial);
    if (!result.status) {
        m_prompter.report_error(import_title, result.status.message);
        return;
    }
    m_prompter.inform(import_title, result.summary());
}

bool StationExchangeMenu::partial_agreed(const ListReading& reading)
{
    // No is the default: a list that is partly wrong may be the wrong list.
    return m_prompter.ask_yes_no(import_title,
                                 QStringLiteral("%1\n\nDie %2 gültigen Stationen trotzdem importieren?")
                                     .arg(faults_text(reading), QString::number(reading.list.records.size())),
                                 Prompter::Default::No, Prompter::Icon::Question);
}

void StationExchangeMenu::export_Click()
{
    // The Gqrx format is picked only when the operator ends on exactly the Gqrx filter text.
    // Otherwise the file name decides.
    QString chosen_filter = list_filter;
    const QString path = m_files.file_to_save(export_title, list_filter + QStringLiteral(";;") + gqrx_filter, chosen_filter);
    if (path.isEmpty())
        return;
    // Under the plain list filter, export_format_for reads the format from the path chosen.
    const ListFormat format = chosen_filter == gqrx_filter ? ListFormat::Gqrx : export_format_for(path);
    const ExportResult result = export_station_list(m_store, path, format);
    // An incomplete export shows its summary as an error, and a complete one shows the same kind
    // of summary as information.
    if (!result.complete()) {
        m_prompter.report_error(export_title, result.summary());
        return;
    }
    m_prompter.inform(export_title, result.summary());
}

} // namespace zorvan
