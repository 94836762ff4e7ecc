// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule_window.h"

#include "key_table.h"
#include "prompter.h"
#include "qrg_text.h"
#include "receiver_control.h"
#include "schedule_table.h"
#include "schedule_watch.h"
#include "station_store.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace zorvan {

namespace {

// One column of the list: its header caption, the entry's text member shown in it, and its width.
struct Column {
    const char* caption;
    QString ScheduleEntry::*text;
    int width; // pixels; 0: takes the room the others leave
};
// The order here is the order of the columns. Both the header captions and fill read this table,
// so adding a column here is enough.
constexpr std::array<Column, 8> columns{{
    {"kHz", &ScheduleEntry::khz, 70},
    {"Zeit (UTC)", &ScheduleEntry::time, 90},
    {"Tage", &ScheduleEntry::day_text, 70},
    {"Station", &ScheduleEntry::station, 0},
    {"Land", &ScheduleEntry::itu, 50},
    {"Sprache", &ScheduleEntry::language, 70},
    {"Ziel", &ScheduleEntry::target, 60},
    {"Sender", &ScheduleEntry::remarks, 140},
}};

// The texts the filter looks in.
constexpr std::array<QString ScheduleEntry::*, 3> filtered{&ScheduleEntry::station, &ScheduleEntry::language,
                                                            &ScheduleEntry::target};

// A new station from the schedule: A3 (mode digit 2) with 6000 Hz (bandwidth digit 6),
// how broadcasts are heard.
const QString broadcast_mode = QStringLiteral("2");
const QString broadcast_bandwidth = QStringLiteral("6");

// Background of the rows that highlight finds near the receiver's frequency.
const QColor here_colour(255, 255, 160);

// An empty filter keeps every row. Otherwise a row stays if any of the three filtered texts
// contains the filter text, ignoring case.
bool matches(const ScheduleEntry& entry, const QString& text)
{
    if (text.isEmpty())
        return true;
    for (const auto field : filtered) {
        if ((entry.*field).contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Identifies a broadcast by value across refills, because fill compares a copy of the chosen row
// rather than a pointer into a table that may have been replaced. Rows that differ only in days,
// language or remarks count as the same broadcast.
bool same_broadcast(const ScheduleEntry& a, const ScheduleEntry& b)
{
    return a.hz == b.hz && a.start == b.start && a.station == b.station && a.target == b.target;
}

} // namespace

// The list starts empty; showEvent fills it the first time the window opens.
ScheduleWindow::ScheduleWindow(const ScheduleTable& table, ScheduleWatch& watch, ReceiverControl& control,
                               StationStore& store, Prompter& prompter, QWidget* parent)
    : ToggleWindow(schedule_window_key, parent), m_table(table), m_watch(watch), m_control(control), m_store(store),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("Sendeplan"));
    setWindowTitle(QStringLiteral("Sendeplan"));
    resize(900, 480);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Station, Sprache oder Ziel"));
    m_filter->setClearButtonEnabled(true);
    m_list = new QTableWidget(0, static_cast<int>(columns.size()), this);
    m_list->setObjectName(QStringLiteral("Liste"));
    m_list->setAccessibleName(QStringLiteral("Jetzt auf Sendung"));
    m_list->setAccessibleDescription(QStringLiteral("Gelb: auf der Frequenz des Empfängers; Doppelklick stimmt ab"));
    QStringList captions;
    for (const Column& column : columns)
        captions << QString::fromUtf8(column.caption);
    m_list->setHorizontalHeaderLabels(captions);
    // Read-only, with whole-row single selection, so currentRow names exactly one broadcast for
    // "In Stationsliste".
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const int width = columns[static_cast<std::size_t>(c)].width;
        if (width > 0)
            m_list->setColumnWidth(c, width);
        else
            m_list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Import"));
    m_note->setWordWrap(true);
    m_note->hide();
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Stand"));
    m_to_stations = new QPushButton(QStringLiteral("In Stationsliste"), this);
    m_to_stations->setObjectName(QStringLiteral("In_Stationsliste"));
    m_to_stations->setAccessibleDescription(QStringLiteral("Die gewählte Sendung als Station (A3, 6000 Hz) speichern"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    top->addWidget(m_filter, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_to_stations);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_note);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    connect(m_filter, &QLineEdit::textChanged, this, [this] { Filter_Change(); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row) { Liste_DblClick(row); });
    connect(m_to_stations, &QPushButton::clicked, this, [this] { In_Stationsliste_Click(); });
    // A hidden list lets go of its rows: a new schedule may have replaced them.
    connect(&m_watch, &ScheduleWatch::minute_passed, this, [this] {
        // When the window is hidden, m_shown and the rows are cleared together, so no row refers
        // to an entry of a schedule that has since been replaced. Filter_Change and highlight
        // index m_shown by row and need the two to stay the same length.
        if (isVisible()) {
            fill();
            return;
        }
        m_shown.clear();
        m_list->setRowCount(0);
    });
    // A new frequency only recolours the rows; it does not rebuild them.
    connect(&m_watch, &ScheduleWatch::here_changed, this, [this] { highlight(); });
}

void ScheduleWindow::show_note(const QString& text)
{
    m_note->setText(text);
    // An empty text hides the line, so the list moves up.
    m_note->setVisible(!text.isEmpty());
}

void ScheduleWindow::show_import(const QString& text)
{
    show_note(text);
    // toggle, not show, so the first opening places the window beside the main window.
    if (!isVisible())
        toggle();
}

// A hidden list is not kept up to date; it is filled when it shows.
void ScheduleWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fill();
}

// The list is made anew each minute: the chosen broadcast stays chosen while it is on
// the air, and the list stays where it was scrolled to.
void ScheduleWindow::fill()
{
    // The chosen entry is copied before m_shown is replaced, so it can be compared once the old
    // pointers are no longer used.
    const ScheduleEntry* chosen = entry_at(m_list->currentRow());
    const std::optional<ScheduleEntry> kept = chosen ? std::optional<ScheduleEntry>(*chosen) : std::nullopt;
    const int scrolled = m_list->verticalScrollBar()->value();
    const QDateTime now = m_watch.now();
    m_shown = m_table.on_air_now(now);
    // Repainting is paused while every cell is replaced, and the scroll position is restored
    // before it resumes.
    m_list->setUpdatesEnabled(false);
    m_list->clearContents();
    // From here on the row count equals the size of m_shown. entry_at, Filter_Change and highlight
    // rely on this.
    m_list->setRowCount(static_cast<int>(m_shown.size()));
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const ScheduleEntry& entry = *m_shown[static_cast<std::size_t>(row)];
        for (std::size_t column = 0; column < columns.size(); ++column)
            m_list->setItem(row, static_cast<int>(column), new QTableWidgetItem(entry.*columns[column].text));
    }
    // The old choice is chosen again only if a broadcast equal to it is still on the air.
    if (kept) {
        const auto again = std::find_if(m_shown.begin(), m_shown.end(),
                                        [&](const ScheduleEntry* entry) { return same_broadcast(*entry, *kept); });
        if (again != m_shown.end())
            m_list->setCurrentCell(static_cast<int>(again - m_shown.begin()), 0);
    }
    m_list->verticalScrollBar()->setValue(scrolled);
    m_list->setUpdatesEnabled(true);
    // Example: 37 entries at 14:05 give "37 Sendungen auf Sendung, Stand 14:05 UTC".
    m_summary->setText(m_table.empty() ? QStringLiteral("Kein Sendeplan geladen (Stationsliste: Sendeplan importieren …)")
                                       : QStringLiteral("%1 Sendungen auf Sendung, Stand %2 UTC")
                                             .arg(m_shown.size())
                                             .arg(now.toString(QStringLiteral("HH:mm"))));
    // The rebuilt rows carry no filter or colour yet, so both are applied again.
    Filter_Change();
    highlight();
}

void ScheduleWindow::Filter_Change()
{
    // Trimmed, so a stray space does not hide every row.
    const QString text = m_filter->text().trimmed();
    // Rows are hidden rather than removed, so row numbers still index m_shown.
    for (int row = 0; row < m_list->rowCount(); ++row)
        m_list->setRowHidden(row, !matches(*m_shown[static_cast<std::size_t>(row)], text));
}

void ScheduleWindow::highlight()
{
    const auto khz = m_watch.receiver_khz();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // Without a frequency no row is near, and every row gets the default brush back.
        const bool here = khz && ScheduleTable::is_near(*m_shown[static_cast<std::size_t>(row)], *khz);
        for (int column = 0; column < m_list->columnCount(); ++column)
            m_list->item(row, column)->setBackground(here ? QBrush(here_colour) : QBrush());
    }
}

const ScheduleEntry* ScheduleWindow::entry_at(int row) const
{
    // currentRow is −1 when nothing is chosen, which gives nullptr here.
    if (row < 0 || row >= static_cast<int>(m_shown.size()))
        return nullptr;
    return m_shown[static_cast<std::size_t>(row)];
}

void ScheduleWindow::Liste_DblClick(int row)
{
    if (const ScheduleEntry* entry = entry_at(row))
        m_control.tune(format_qrg(entry->hz / 1000.0));
}

void ScheduleWindow::In_Stationsliste_Click()
{
    const ScheduleEntry* entry = entry_at(m_list->currentRow());
    if (!entry) {
        m_prompter.report_error(QStringLiteral("Sendeplan"), QStringLiteral("Keine Sendung gewählt."));
        return;
    }
    // The frequency is stored in kHz, with the broadcast mode and bandwidth from above.
    const StationRecord record{entry->station, entry->hz / 1000.0, broadcast_mode, broadcast_bandwidth};
    std::vector<std::size_t> present;
    // A failing append is reported and nothing else changes. The code reads a non-empty `present`
    // as the station already being in the list.
    if (const StoreStatus added = m_store.append_absent({record}, present); !added) {
        m_prompter.report_error(QStringLiteral("Sendeplan"), added.message);
        return;
    }
    // A second click on the same broadcast adds no second station.
    const QString station = QStringLiteral("%1 (%2 kHz)").arg(entry->station, format_qrg(entry->hz / 1000.0));
    show_note(present.empty() ? QStringLiteral("%1 in die Stationsliste übernommen.").arg(station)
                              : QStringLiteral("%1 steht schon in der Stationsliste.").arg(station));
}

} // namespace zorvan
