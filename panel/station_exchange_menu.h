// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "jet_reader.h"

#include <QObject>

class QAction;
class QTableView;

namespace zorvan {

class FileChooser;
class Prompter;
class StationStore;
struct ListReading;

// "Importieren …" and "Exportieren …" in the station grid's right-click menu. The grid
// shows its own actions as that menu, so other parts of the window add theirs the same way.
class StationExchangeMenu : public QObject {
    Q_OBJECT
public:
    StationExchangeMenu(QTableView& grid, StationStore& store, Prompter& prompter, FileChooser& files, JetReader jet);

private:
    void import_Click();
    void export_Click();
    // With bad lines in the list: true when the operator wants the good ones imported.
    bool partial_agreed(const ListReading& reading);

    StationStore& m_store;
    Prompter& m_prompter;
    FileChooser& m_files;
    JetReader m_jet;
    QAction* m_import = nullptr;
    QAction* m_export = nullptr;
};

} // namespace zorvan
