// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colours.h"
#include "level_widgets.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace zorvan {

class LevelBar;

// The mode and bandwidth keys in the order of the receiver's digits "1" ... "8".
inline constexpr std::array<const char*, 8> mode_key_names{
    "Zorvan_MOD_A1", "Zorvan_MOD_A3", "Zorvan_MOD_R3", "Zorvan_MOD_J3",
    "Zorvan_MOD_Br8", "Zorvan_MOD_B8", "Zorvan_MOD_F0", "Zorvan_MOD_Fu",
};
inline constexpr std::array<const char*, 8> bandwidth_key_names{
    "zorvan_150HZ", "Zorvan_400HZ", "Zorvan_750HZ", "Zorvan_1750HZ",
    "Zorvan_3100HZ", "Zorvan_6000HZ", "Zorvan_USB3K", "Zorvan_LSB3K",
};

// The grid's columns, each as wide as the header button above it (twips).
inline constexpr std::array<int, 4> grid_column_twips{6250, 1600, 300, 300};

using PanelKeys = std::array<QPushButton*, 8>; // in the order of the digits "1" ... "8"

// What shows the receiver's reports.
struct StatusControls {
    QLabel* frequency = nullptr; // Zorvan_Frequenz_Anzeige
    LevelReadout* level = nullptr; // Feldstaerke
    PeakFrame* peak = nullptr;     // Frame2
    LevelBar* bar = nullptr;     // Feldstaerke_Bar
    PanelKeys mode_keys{};
    PanelKeys bandwidth_keys{};
};

// The database section's controls.
struct StationControls {
    QLineEdit* name = nullptr;      // DB_Stationsname
    QLineEdit* frequency = nullptr; // DB_Frequenz
    QLineEdit* mode = nullptr;      // DB_MOD
    QLineEdit* bandwidth = nullptr; // DB_BW
    QPushButton* deldate = nullptr;
    QPushButton* newdate = nullptr;
    QPushButton* neu_vom_rx = nullptr;
    QPushButton* suchen = nullptr;
    QPushButton* db_aktiv = nullptr;    // DB_AKTIV
    QPushButton* stationsort = nullptr;
    QPushButton* qrgsort = nullptr;     // QRGsort
    QTableView* grid = nullptr;         // Tabelle
    QPushButton* enter = nullptr;       // ENTER, where the focus goes after a delete
    QGroupBox* frame = nullptr;         // Frame11, around them all
};

// Every control the program drives, as build_front_panel made it.
struct FrontPanel {
    QGroupBox* receiver_frame = nullptr; // Frame10
    StatusControls status;
    QLineEdit* qrg = nullptr;
    QPushButton* enter = nullptr;
    QPushButton* port_switch = nullptr; // RS232_switch
    QLineEdit* channel = nullptr;
    QPushButton* channel_down = nullptr; // CH_MINUS
    QPushButton* channel_up = nullptr;   // CH_PLUS
    QPushButton* store = nullptr;
    QPushButton* call = nullptr;
    QPushButton* call98 = nullptr;
    QPushButton* call99 = nullptr;
    QPushButton* step_down = nullptr; // down
    QPushButton* step_up = nullptr;   // up
    QComboBox* step = nullptr;
    QComboBox* regelung = nullptr;
    std::array<QPushButton*, 4> column_heads{}; // dummybutton1_0 ... dummybutton1_3
    StationControls stations;
};

// Creates every control of the front panel as a named child of `window`, placed, dressed
// and in tab order, and hands them back. Behaviour is wired elsewhere.
FrontPanel build_front_panel(QWidget& window, const ColourSet& colours);

} // namespace zorvan
