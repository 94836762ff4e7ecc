// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_window.h"

#include "event_loop.h"
#include "file_chooser.h"
#include "frame_fields.h"
#include "key_table.h"
#include "log_exchange.h"
#include "log_model.h"
#include "log_store.h"
#include "prompter.h"
#include "receiver_control.h"
#include "reception_report_window.h"
#include "station_exchange.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <chrono>

namespace zorvan {

namespace {

using namespace std::chrono_literals;

// How often an open window looks for another console's writes.
constexpr std::chrono::milliseconds watch_interval = 1s;

// The same text serves as object name, window title and title of every dialog the window asks.
const QString title = QStringLiteral("Logbuch");
const QString date_time_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QColor reason_colour(192, 0, 0);

// One width per LogModel column; 0 lets the column stretch over the rest of the width, here only
// the last one. The array's size follows ColumnCount, so a new column needs a width here.
constexpr std::array<int, LogModel::ColumnCount> column_widths{80, 62, 130, 70, 180, 55, 45, 65, 45, 0};

// An invalid time gives an empty field; a valid one is shown in UTC.
QString time_text(const QDateTime& time) { return time.isValid() ? time.toUTC().toString(date_time_format) : QString(); }

QString level_text(const std::optional<int>& dbuv)
{
    // No level gives an empty field; otherwise the dBµV value with its S-units in parentheses.
    return dbuv ? QStringLiteral("%1 dBµV (%2)").arg(*dbuv).arg(s_units(*dbuv)) : QString();
}

// The reason labels are red and wrap, and their name serves as both object and accessible name.
QLabel* reason_label(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, reason_colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The watch timer runs only while the window shows; showEvent starts it and hideEvent stops it.
LogWindow::LogWindow(const Wiring& wiring, QWidget* parent)
    : ToggleWindow(log_window_key, parent), m_log(wiring.log), m_stations(wiring.stations), m_control(wiring.control),
      m_prompter(wiring.prompter), m_files(wiring.files), m_report_settings_path(wiring.report_settings_path),
      m_program_version(wiring.program_version), m_fill(wiring.fill), m_utc_now(wiring.utc_now),
      m_watch(wiring.loop.create_timer(watch_interval))
{
    setObjectName(title);
    setWindowTitle(title);
    resize(960, 620);
    // The fields must exist before the layout places them and the connections use them.
    build_fields();
    build_layout();
    connect_controls();
    m_watch->on_tick([this] { watch_tick(); });
    // No entry is chosen at first: the fields are empty and, through update_writable, read-only,
    // with the per-entry keys disabled.
    show_entry(nullptr);
    if (parent)
        parent->installEventFilter(this);
    update_writable();
    // The window opens on the list, not in the search line: an empty line's blinking
    // cursor redraws its hint twice a second, which costs more than the poll cycle.
    m_list->setFocus();
}

LogWindow::~LogWindow() = default;

void LogWindow::build_fields()
{
    // The caption serves as object and accessible name; fields that only show an entry are made
    // read-only.
    const auto line = [this](const QString& caption, bool editable) {
        auto* field = new QLineEdit(this);
        field->setObjectName(caption);
        field->setAccessibleName(caption);
        field->setReadOnly(!editable);
        return field;
    };
    m_search = line(QStringLiteral("Suchen"), true);
    m_search->setPlaceholderText(QStringLiteral("Station, Bemerkung, kHz, 5900-6200, 2026-12-15 oder 2026-12"));
    m_search->setClearButtonEnabled(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Anzahl"));
    m_count->setAccessibleName(QStringLiteral("Anzahl"));
    m_reason = reason_label(this, QStringLiteral("Hinweis"));
    m_reason->hide();

    m_model = new LogModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("Liste"));
    m_list->setAccessibleName(QStringLiteral("Liste"));
    m_list->setAccessibleDescription(QStringLiteral("Doppelklick auf kHz stimmt den Empfänger ab"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(true);
    // With sorting on, this sorts the list by date, newest first, from the start.
    m_list->horizontalHeader()->setSortIndicator(LogModel::Date, Qt::DescendingOrder);
    m_list->verticalHeader()->hide();
    for (int column = 0; column < LogModel::ColumnCount; ++column) {
        const int width = column_widths[static_cast<std::size_t>(column)];
        if (width > 0)
            m_list->setColumnWidth(column, width);
        else
            m_list->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }

    m_station = line(QStringLiteral("Station"), true);
    m_sinpo = line(QStringLiteral("SINPO"), true);
    // A SINPO report is five characters, the width the layout gives it below.
    m_sinpo->setMaxLength(5);
    m_sinpo_error = reason_label(this, QStringLiteral("SINPO-Fehler"));
    m_language = line(QStringLiteral("Sprache"), true);
    m_target = line(QStringLiteral("Ziel"), true);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Bemerkung"));
    m_remark->setAccessibleName(QStringLiteral("Bemerkung"));
    m_remark->setTabChangesFocus(true);
    m_begin = line(QStringLiteral("Beginn"), false);
    m_end = line(QStringLiteral("Ende"), false);
    m_end_error = reason_label(this, QStringLiteral("Ende-Fehler"));
    m_khz = line(QStringLiteral("kHz"), false);
    m_mode = line(QStringLiteral("Modus"), false);
    m_bandwidth = line(QStringLiteral("Bandbreite"), false);
    m_level = line(QStringLiteral("dBµV"), false);
    m_peak = line(QStringLiteral("Spitze"), false);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("Fehlt"));
    m_missing->setAccessibleName(QStringLiteral("Fehlt"));
    m_missing->setWordWrap(true);
    m_note = reason_label(this, QStringLiteral("Meldung"));

    const auto button = [this](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAccessibleName(caption);
        return b;
    };
    m_make = button(QStringLiteral("Eintragen"));
    m_make->setAccessibleDescription(QStringLiteral("Neuer Eintrag mit Frequenz, Modus, Pegel und Sendung von jetzt"));
    m_finish = button(QStringLiteral("Ende"));
    // The key's caption equals the end field's object name, so it gets a name of its own.
    m_finish->setObjectName(QStringLiteral("Ende_setzen"));
    m_finish->setAccessibleDescription(QStringLiteral("Setzt das Ende des gewählten Eintrags auf jetzt (UTC)"));
    m_delete = button(QStringLiteral("Löschen"));
    m_report = button(QStringLiteral("Empfangsbericht"));
    m_report->setAccessibleDescription(QStringLiteral("Ein Empfangsbericht über den gewählten Eintrag für den Sender"));
    m_save_adif = button(QStringLiteral("ADIF speichern …"));
    m_save_csv = button(QStringLiteral("CSV speichern …"));
    m_import = button(QStringLiteral("Importieren …"));
}

void LogWindow::build_layout()
{
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text + u':', this);
        label->setBuddy(buddy);
        return label;
    };
    // The field keeps room for its whole text; the reason takes the rest of the line.
    const auto with_reason = [](QLineEdit* field, QLabel* reason, const QString& longest) {
        // The field is held wide enough for the sample text plus two letters' width of room.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(longest + QStringLiteral("MM")));
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(reason, 1);
        return row;
    };

    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("Suchen"), m_search));
    top->addWidget(m_search, 1);
    top->addWidget(m_count);

    auto* edited = new QFormLayout;
    edited->addRow(caption(QStringLiteral("Station"), m_station), m_station);
    edited->addRow(caption(QStringLiteral("SINPO"), m_sinpo), with_reason(m_sinpo, m_sinpo_error, QStringLiteral("55555")));
    edited->addRow(caption(QStringLiteral("Sprache"), m_language), m_language);
    edited->addRow(caption(QStringLiteral("Ziel"), m_target), m_target);
    edited->addRow(caption(QStringLiteral("Bemerkung"), m_remark), m_remark);
    auto* shown = new QFormLayout;
    shown->addRow(caption(QStringLiteral("Beginn"), m_begin), m_begin);
    shown->addRow(caption(QStringLiteral("Ende"), m_end), with_reason(m_end, m_end_error, QStringLiteral("2026-12-15 00:00:00")));
    shown->addRow(caption(QStringLiteral("kHz"), m_khz), m_khz);
    shown->addRow(caption(QStringLiteral("Modus"), m_mode), m_mode);
    shown->addRow(caption(QStringLiteral("Bandbreite"), m_bandwidth), m_bandwidth);
    shown->addRow(caption(QStringLiteral("dBµV"), m_level), m_level);
    shown->addRow(caption(QStringLiteral("Spitze"), m_peak), m_peak);
    auto* fields = new QHBoxLayout;
    // The editable fields get three parts of the width, the shown ones two.
    fields->addLayout(edited, 3);
    fields->addLayout(shown, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_make);
    buttons->addWidget(m_finish);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_report);
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    buttons->addWidget(m_save_adif);
    buttons->addWidget(m_save_csv);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_reason);
    layout->addWidget(m_list, 1);
    layout->addLayout(fields);
    layout->addWidget(m_missing);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
}

void LogWindow::connect_controls()
{
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // m_arranging keeps the selection moves of refiltering from counting as the operator
        // choosing another entry in chosen_changed; afterwards the chosen entry is selected again
        // if the filter still shows it.
        m_arranging = true;
        m_model->set_filter(text);
        m_arranging = false;
        if (m_seen)
            select(m_seen->id);
        show_count();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { chosen_changed(current); });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { Liste_DblClick(index); });
    // The SINPO reason follows each keystroke.
    connect(m_sinpo, &QLineEdit::textChanged, this, [this] { m_sinpo_error->setText(sinpo_error(m_sinpo->text())); });
    for (QLineEdit* field : {m_station, m_sinpo, m_language, m_target}) {
        // Return in any one-line edit field writes the edit; a failure's reason shows in the note
        // line, and success clears it.
        connect(field, &QLineEdit::returnPressed, this, [this] { show_failure(write_edit()); });
    }
    connect(m_make, &QPushButton::clicked, this, [this] { Eintragen_Click(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { Ende_Click(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Loeschen_Click(); });
    connect(m_report, &QPushButton::clicked, this, [this] { Empfangsbericht_Click(); });
    connect(m_import, &QPushButton::clicked, this, [this] { Importieren_Click(); });
    connect(m_save_adif, &QPushButton::clicked, this,
            [this] { Speichern_Click(QStringLiteral("ADIF speichern"), QStringLiteral("ADIF (*.adi)")); });
    connect(m_save_csv, &QPushButton::clicked, this,
            [this] { Speichern_Click(QStringLiteral("CSV speichern"), QStringLiteral("CSV (*.csv)")); });
}

void LogWindow::make_entry()
{
    // A hidden window is opened first; the entry is only made when the make key is enabled, that
    // is while the log can be written.
    if (!isVisible())
        toggle();
    if (m_make->isEnabled())
        Eintragen_Click();
}

bool LogWindow::close_allowed()
{
    // With nothing edited the write succeeds at once and the window may close.
    const StoreStatus status = write_edit();
    if (status)
        return true;
    const QString question = status.message + QStringLiteral("\n\nWeiter bearbeiten oder die Eingabe verwerfen?");
    const QStringList answers{QStringLiteral("Weiter bearbeiten"), QStringLiteral("Verwerfen")};
    // Only the second answer, "Verwerfen", lets the window close; closing the box gives 0, so
    // editing goes on.
    if (m_prompter.ask_choice(title, question, answers, 0) != 1)
        return false;
    // Dropping the edit brings back the fields of the entry as last seen.
    show_entry(m_seen ? &*m_seen : nullptr);
    return true;
}

bool LogWindow::may_hide() { return close_allowed(); }

bool LogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's close is refused while the edit here can be neither written nor dropped;
    // returning true stops the event there.
    if (watched == parent() && event->type() == QEvent::Close && !close_allowed()) {
        event->ignore();
        return true;
    }
    return ToggleWindow::eventFilter(watched, event);
}

void LogWindow::closeEvent(QCloseEvent* event)
{
    if (close_allowed())
        event->accept();
    else
        event->ignore();
}

// The log is read when the window first shows, not at the console's start.
void LogWindow::showEvent(QShowEvent* event)
{
    ToggleWindow::showEvent(event);
    // The log is read on first show, and again when another console changed it while the window
    // was hidden.
    if (!m_loaded || m_log.changed_elsewhere())
        reload();
    m_watch->start();
}

// A window hidden some other way than by its key or close still keeps a valid edit.
void LogWindow::hideEvent(QHideEvent* event)
{
    m_watch->stop();
    // Only a valid edit is written; an invalid one stays in the fields without a question.
    if (edited() && check_typed())
        show_failure(write_edit());
    ToggleWindow::hideEvent(event);
}

void LogWindow::watch_tick()
{
    if (m_log.changed_elsewhere())
        reload();
}

// The chosen entry stays chosen; while it is being edited, the fields keep what was typed.
void LogWindow::reload()
{
    std::vector<LogEntry> entries;
    // A failed load keeps its message in m_load_error, which update_writable shows and which
    // blocks writing.
    const StoreStatus loaded = m_log.load(entries);
    m_loaded = true;
    m_load_error = loaded ? QString() : loaded.message;
    m_arranging = true;
    m_model->set_entries(std::move(entries));
    m_arranging = false;
    show_count();
    update_writable();
    if (!m_seen)
        return;
    const qint64 id = m_seen->id;
    const int row = m_model->row_of(id);
    // While edited, the fields keep what was typed and only the selection is restored.
    if (edited()) {
        select(id);
        return;
    }
    const LogEntry* now = row < 0 ? nullptr : m_model->entry_at(row);
    // The fields are filled anew only when the entry changed on disk or is gone; when gone,
    // show_entry(nullptr) clears them and select clears the selection.
    if (!now || *now != *m_seen)
        show_entry(now);
    select(id);
}

void LogWindow::update_writable()
{
    const StoreStatus writable = m_stations.check_writable();
    // A load error is shown ahead of the reason m_stations gives for not being writable; either
    // one disables writing.
    const QString reason = !m_load_error.isEmpty() ? m_load_error : (writable ? QString() : writable.message);
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
    const bool can_write = reason.isEmpty();
    m_make->setEnabled(can_write);
    // Finishing and deleting need a writable log and a chosen entry; a report needs only the
    // chosen entry.
    m_finish->setEnabled(can_write && m_seen.has_value());
    m_delete->setEnabled(can_write && m_seen.has_value());
    m_report->setEnabled(m_seen.has_value());
    m_import->setEnabled(can_write);
    const bool editable = can_write && m_seen.has_value();
    for (QLineEdit* field : {m_station, m_sinpo, m_language, m_target})
        field->setReadOnly(!editable);
    m_remark->setReadOnly(!editable);
}

void LogWindow::show_count() { m_count->setText(m_model->count_text()); }

void LogWindow::select(qint64 id)
{
    const int row = m_model->row_of(id);
    // Guarded so chosen_changed ignores the selection moves made here.
    m_arranging = true;
    if (row < 0)
        m_list->selectionModel()->clearCurrentIndex();
    else {
        // The row's Date cell becomes current, and scrollTo keeps it in view.
        m_list->setCurrentIndex(m_model->index(row, LogModel::Date));
        m_list->scrollTo(m_model->index(row, LogModel::Date));
    }
    m_arranging = false;
}

void LogWindow::show_entry(const LogEntry* entry)
{
    // m_seen is a copy of the entry as shown, which edited() compares the fields against; a
    // pending end from Ende_Click is dropped.
    m_seen = entry ? std::optional<LogEntry>(*entry) : std::nullopt;
    m_typed_end = {};
    // Without an entry, a default LogEntry fills the fields.
    const LogEntry shown = entry ? *entry : LogEntry{};
    m_station->setText(shown.station);
    m_sinpo->setText(shown.sinpo);
    m_language->setText(shown.language);
    m_target->setText(shown.target);
    m_remark->setPlainText(shown.remark);
    m_begin->setText(time_text(shown.begin));
    m_end->setText(time_text(shown.end));
    // A negative frequency stands for an unknown one and leaves the field empty.
    m_khz->setText(shown.frequency_10hz < 0 ? QString() : frequency_khz_text(shown.frequency_10hz, u','));
    m_mode->setText(mode_name(shown.mode));
    m_bandwidth->setText(bandwidth_name(shown.bandwidth));
    m_level->setText(level_text(shown.level));
    m_peak->setText(level_text(shown.peak));
    m_end_error->clear();
    m_missing->clear();
    update_writable();
}

// Choosing another entry leaves the one edited: it is written first, and while it cannot
// be, it stays chosen with the reason shown.
void LogWindow::chosen_changed(const QModelIndex& current)
{
    // Ignored while the window itself moves the selection.
    if (m_arranging)
        return;
    const LogEntry* next = m_model->entry_at(current.row());
    // A row without an entry, as when the selection is cleared, gives id 0.
    const qint64 id = next ? next->id : 0;
    // Choosing the entry already chosen changes nothing.
    if (m_seen && id == m_seen->id)
        return;
    // When the edit cannot be written, the old entry is selected again and keeps its fields.
    if (const StoreStatus written = write_edit(); !written) {
        show_failure(written);
        if (m_seen)
            select(m_seen->id);
        return;
    }
    m_note->clear();
    // The write may have put the entries in a new order: find the one chosen again.
    const int row = m_model->row_of(id);
    show_entry(row < 0 ? nullptr : m_model->entry_at(row));
    select(id);
}

LogEntry LogWindow::typed() const
{
    // Begin, frequency, mode and the other shown values come from the entry as seen; only the
    // editable fields are replaced.
    LogEntry entry = m_seen.value_or(LogEntry{});
    // Kept as typed, so that an entry read from the file is not written back unchanged.
    entry.station = m_station->text();
    // SINPO alone is trimmed, so that sinpo_error and the stored entry see it without spaces.
    entry.sinpo = m_sinpo->text().trimmed();
    entry.language = m_language->text();
    entry.target = m_target->text();
    entry.remark = m_remark->toPlainText();
    // The end changes only after Ende_Click has set one.
    if (m_typed_end.isValid())
        entry.end = m_typed_end;
    return entry;
}

// Without a chosen entry nothing counts as edited.
bool LogWindow::edited() const { return m_seen && typed() != *m_seen; }

bool LogWindow::check_typed()
{
    const LogEntry entry = typed();
    // Both reason labels are updated; entry_error decides whether the whole entry is valid.
    m_sinpo_error->setText(sinpo_error(entry.sinpo));
    m_end_error->setText(end_error(entry.begin, entry.end));
    return entry_error(entry).isEmpty();
}

StoreStatus LogWindow::write_edit()
{
    // An empty status counts as success.
    if (!edited())
        return {};
    if (!check_typed())
        return StoreStatus::failure(QStringLiteral("Der Eintrag ist so nicht gespeichert: %1.").arg(entry_error(typed())));
    const LogEntry entry = typed();
    // An entry deleted elsewhere is not a failure here but a question to the operator.
    StoreStatus status = m_log.update(entry);
    if (status.conflict == Conflict::Deleted)
        return store_deleted_as_new(entry);
    if (!status)
        return status;
    // m_seen takes the written entry, so edited() is false afterwards.
    m_seen = entry;
    m_typed_end = {};
    // put may move the entry to another row, so it is selected again by id.
    m_arranging = true;
    m_model->put(entry);
    m_arranging = false;
    select(entry.id);
    show_count();
    return status;
}

// Another console deleted the entry while it was edited here: the operator decides
// whether the edit becomes an entry of its own.
StoreStatus LogWindow::store_deleted_as_new(const LogEntry& entry)
{
    const QString question = QStringLiteral("Den Eintrag „%1“ vom %2 hat inzwischen ein anderes Programm gelöscht.\n\n"
                                            "Ihre Eingabe als neuen Eintrag speichern?")
                                 .arg(entry.station, time_text(entry.begin));
    // No drops the edit and leaves nothing chosen; success is returned either way, so the caller
    // goes on.
    if (!m_prompter.ask_yes_no(title, question, Prompter::Default::Yes, Prompter::Icon::Question)) {
        show_entry(nullptr);
        return {};
    }
    LogEntry again = entry;
    // With id 0 the entry is added as a new one; its id is read again after add for putting and
    // selecting it.
    again.id = 0;
    if (StoreStatus added = m_log.add(again); !added)
        return added;
    m_arranging = true;
    m_model->put(again);
    m_arranging = false;
    show_count();
    show_entry(&again);
    select(again.id);
    return {};
}

void LogWindow::Empfangsbericht_Click()
{
    if (!m_seen)
        return;
    // The report window is made on first use and kept as this window's child.
    if (!m_report_window)
        m_report_window = new ReceptionReportWindow(m_files, m_prompter, m_report_settings_path, this);
    // typed() hands over what is in the fields, even before it is written.
    m_report_window->show_entry(typed());
}

// Every entry of the log goes out, whatever the search shows, with an edit written first.
void LogWindow::Speichern_Click(const QString& caption, const QString& filter)
{
    if (const StoreStatus written = write_edit(); !written) {
        show_failure(written);
        return;
    }
    const QString path = m_files.file_to_save_as(caption, filter);
    if (path.isEmpty())
        return;
    std::vector<LogEntry> entries;
    // The entries are read from the file, not the model, so the search does not narrow the export.
    if (const StoreStatus loaded = m_log.load(entries); !loaded) {
        m_prompter.report_error(title, loaded.message);
        return;
    }
    const LogExport exported = export_log(entries, path, m_program_version, m_utc_now());
    if (!exported.status) {
        m_prompter.report_error(title, exported.status.message);
        return;
    }
    // The export's summary shows in the note line.
    m_note->setText(exported.summary());
}

// As the station list's import: a file with bad lines brings nothing in unless the
// operator, told which lines and why, takes the others.
void LogWindow::Importieren_Click()
{
    const QString path =
        m_files.file_to_open(QStringLiteral("Logbuch importieren"), QStringLiteral("Logbuch (*.csv);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    QString error;
    LogCsvReading reading = read_log_file(path, error);
    // A non-empty error means the file could not be read at all, and nothing is imported.
    if (!error.isEmpty()) {
        m_prompter.report_error(title, error);
        return;
    }
    bool partial = false;
    if (!reading.refused.empty()) {
        const QString question = QStringLiteral("%1 der Datei lassen sich nicht lesen:\n%2\n\nDie übrigen %3 importieren?")
                                     .arg(reading.refused.size() == 1 ? QStringLiteral("Eine Zeile")
                                                                      : QStringLiteral("%1 Zeilen").arg(reading.refused.size()))
                                     .arg(refused_lines_text(reading.refused))
                                     .arg(reading.entries.size());
        // The default is No, so Enter does not import only part of a file.
        partial = m_prompter.ask_yes_no(QStringLiteral("Logbuch importieren"), question, Prompter::Default::No,
                                        Prompter::Icon::Question);
        if (!partial)
            return;
    }
    // partial tells import_log that the operator took the file without its refused lines.
    const LogImport imported = import_log(m_log, std::move(reading), partial);
    if (!imported.status) {
        m_prompter.report_error(title, imported.status.message);
        return;
    }
    // The log is read again so the imported entries show in the list.
    reload();
    m_note->setText(imported.summary());
}

// Success clears the note line.
void LogWindow::show_failure(const StoreStatus& status) { m_note->setText(status ? QString() : status.message); }

void LogWindow::Eintragen_Click()
{
    // The edit is written first so a new entry does not throw it away.
    if (const StoreStatus written = write_edit(); !written) {
        show_failure(written);
        return;
    }
    // m_fill gives the new entry together with a text of what could not be filled.
    LogFill filled = m_fill();
    if (const StoreStatus added = m_log.add(filled.entry); !added) {
        show_failure(added);
        return;
    }
    m_arranging = true;
    m_model->put(filled.entry);
    m_arranging = false;
    // A new entry the search would hide is shown all the same.
    if (m_model->row_of(filled.entry.id) < 0)
        m_search->clear();
    show_count();
    show_entry(&filled.entry);
    select(filled.entry.id);
    // Set after show_entry, which clears this label.
    m_missing->setText(filled.missing);
    // Focus goes to the station so its name can be typed at once.
    m_station->setFocus();
}

void LogWindow::Ende_Click()
{
    if (!m_seen)
        return;
    // Now becomes the typed end and is written like any edit; if the write fails, the end stays
    // typed and the reason shows.
    m_typed_end = m_utc_now();
    m_end->setText(time_text(m_typed_end));
    show_failure(write_edit());
}

void LogWindow::Loeschen_Click()
{
    if (!m_seen)
        return;
    const QString question =
        QStringLiteral("Den Eintrag „%1“ vom %2 löschen?").arg(m_seen->station, time_text(m_seen->begin));
    // The stop sign and No as default guard the deletion.
    if (!m_prompter.ask_yes_no(title, question, Prompter::Default::No, Prompter::Icon::Stop))
        return;
    if (const StoreStatus removed = m_log.remove(m_seen->id); !removed) {
        show_failure(removed);
        return;
    }
    m_arranging = true;
    // The row leaves the model, and show_entry(nullptr) empties the fields and disables the
    // per-entry keys.
    m_model->erase(m_seen->id);
    m_arranging = false;
    show_count();
    show_entry(nullptr);
    m_note->clear();
}

// A double-click on the kHz tunes there with the entry's mode and bandwidth, where known.
void LogWindow::Liste_DblClick(const QModelIndex& index)
{
    const LogEntry* entry = m_model->entry_at(index.row());
    // Only a double-click on the kHz column of an entry with a known frequency tunes.
    if (index.column() != LogModel::Khz || !entry || entry->frequency_10hz < 0)
        return;
    const QString khz = frequency_khz_text(entry->frequency_10hz, u',');
    // Mode or bandwidth 0 means unknown, so only the frequency is tuned.
    if (entry->mode == 0 || entry->bandwidth == 0) {
        m_control.tune(khz);
        return;
    }
    // Mode and bandwidth are stored as single characters and passed on as one-letter strings.
    m_control.tune_station(khz, QString(QLatin1Char(entry->mode)), QString(QLatin1Char(entry->bandwidth)));
}

} // namespace zorvan
