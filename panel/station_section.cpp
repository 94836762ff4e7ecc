// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_section.h"

#include "event_loop.h"
#include "operator_focus.h"
#include "panel_flags.h"
#include "prompter.h"
#include "protocol.h"
#include "qrg_text.h"
#include "receiver_control.h"
#include "receiver_link.h"
#include "station_store.h"
#include "station_table_model.h"
#include "twips.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

namespace zorvan {

namespace {

static_assert(grid_column_twips.size() == StationTableModel::ColumnCount);
// The field each edit box shows, in the order of the boxes.
constexpr std::array<StationField, 4> box_fields{StationField::Station, StationField::QRG, StationField::M,
                                                 StationField::B};
constexpr QChar cut_mark(0x2026);
constexpr int row_padding_px = 4;
// Often enough that another console's change shows while the operator still looks;
// seldom enough that the look costs nothing.
constexpr auto file_watch_interval = std::chrono::seconds(1);

const QString error_title = QStringLiteral("Datenbank");

// What the operator may do with an edit or a delete of a station another program
// changed or deleted.
enum class Resolution { KeepMine, TakeTheOther, StoreAsNew, DeleteAnyway };
struct ConflictAnswer {
    const char* text;
    Resolution resolution;
};
constexpr std::array<ConflictAnswer, 3> changed_answers{{
    {"Meine speichern", Resolution::KeepMine},
    {"Die andere übernehmen", Resolution::TakeTheOther},
    {"Als neue Station speichern", Resolution::StoreAsNew},
}};
constexpr std::array<ConflictAnswer, 2> deleted_answers{{
    {"Als neue Station speichern", Resolution::StoreAsNew},
    {"Verwerfen", Resolution::TakeTheOther},
}};
constexpr std::array<ConflictAnswer, 2> delete_answers{{
    {"Trotzdem löschen", Resolution::DeleteAnyway},
    {"Die andere behalten", Resolution::TakeTheOther},
}};
constexpr const char* changed_question =
    "Die Station „%1“ hat inzwischen ein anderes Programm geändert.\n\nIhre Eingabe darüber speichern, die andere "
    "Änderung übernehmen (Ihre Eingabe geht verloren) oder Ihre Eingabe als neue Station speichern?";
constexpr const char* deleted_question =
    "Die Station „%1“ hat inzwischen ein anderes Programm gelöscht.\n\nIhre Eingabe als neue Station speichern "
    "oder verwerfen?";
constexpr const char* delete_question =
    "Die Station „%1“ hat inzwischen ein anderes Programm geändert.\n\nSie trotzdem löschen oder die andere "
    "Änderung behalten?";

// The operator's choice among `answers`; a choice out of range counts as the last.
template <std::size_t count>
Resolution chosen_resolution(const std::array<ConflictAnswer, count>& answers, Prompter& prompter,
                             const QString& question)
{
    QStringList texts;
    for (const ConflictAnswer& answer : answers)
        texts << QString::fromUtf8(answer.text);
    const int chosen = prompter.ask_choice(QStringLiteral("Station geändert"), question, texts, 0);
    return answers[static_cast<std::size_t>(std::clamp(chosen, 0, static_cast<int>(count) - 1))].resolution;
}

// The receiver tunes from 10 kHz to 30 MHz.
constexpr double lowest_khz = 10.0;
constexpr double highest_khz = 30000.0;

// The whole kHz of a frequency text the receiver reported. Before the first status
// frame there is no text, which reads as 0: the lowest station is found. A text that
// is no plain decimal in the receiver's range is no frequency it can be at; refusing
// it here also keeps any huge number from the conversion to a whole number.
std::optional<qint64> whole_khz(const StatusFrame& frame)
{
    if (frame.frequency_blank)
        return 0;
    if (!frame.frequency_hz)
        return std::nullopt;
    const double khz = static_cast<double>(*frame.frequency_hz) / 1000;
    if (khz < lowest_khz || khz > highest_khz)
        return std::nullopt;
    return *frame.frequency_hz / 1000;
}

// A value longer than the box holds is shown as far as it fits, with a mark at the end
// and the whole length in the tip. What the box shows counts as unchanged, so the value
// goes back to the file only when the operator edits it.
void show_text(QLineEdit& box, const QString& text)
{
    const int room = box.maxLength();
    if (text.size() <= room) {
        box.setText(text);
        box.setToolTip({});
        return;
    }
    box.setText(text.left(room - 1) + cut_mark);
    box.setCursorPosition(0);
    box.setToolTip(QStringLiteral("Gekürzt: der Wert hat %1 Zeichen, das Feld fasst %2. In der Datei bleibt er "
                                  "vollständig, solange er hier nicht geändert wird.")
                       .arg(text.size())
                       .arg(room));
}

} // namespace

StationSection::StationSection(const Wiring& wiring, StationStore& store, Prompter& prompter)
    : m_window(wiring.window), m_link(wiring.link), m_control(wiring.control), m_flags(wiring.flags), m_store(store),
      m_prompter(prompter), m_model(new StationTableModel(store, this)),
      m_boxes{wiring.controls.name, wiring.controls.frequency, wiring.controls.mode, wiring.controls.bandwidth},
      m_watch(wiring.loop.create_timer(file_watch_interval)), m_deldate(wiring.controls.deldate),
      m_newdate(wiring.controls.newdate), m_neu_vom_rx(wiring.controls.neu_vom_rx), m_suchen(wiring.controls.suchen),
      m_stationsort(wiring.controls.stationsort), m_qrgsort(wiring.controls.qrgsort),
      m_db_aktiv(wiring.controls.db_aktiv), m_enter(wiring.controls.enter), m_grid(wiring.controls.grid),
      m_frame(wiring.controls.frame)
{
    // The damage the open found is told by whoever opened the file.
    m_damage_told = store.is_damaged();

    dress_grid();
    wire();
    DB_AKTIV_Click(m_db_aktiv->isChecked());
    show_current();
    sync_grid();
    if (!store.is_open()) {
        disable(store.open_error());
        return;
    }
    m_watch->start();
}

// The window may go without closing (the session ends, the program is torn down): an
// edit still typed is written then, with no one left to ask but the terminal.
StationSection::~StationSection()
{
    const StoreStatus status = write_typed();
    if (!status)
        std::fprintf(stderr, "zorvan-console: %s\n", qPrintable(status.message));
}

void StationSection::dress_grid()
{
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    for (int column = 0; column < StationTableModel::ColumnCount; ++column)
        m_grid->setColumnWidth(column, px(grid_column_twips[static_cast<std::size_t>(column)]));
    // Fixed row heights keep a long list cheap: no row is ever measured.
    auto* rows = m_grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_grid->fontMetrics().height() + row_padding_px);
}

void StationSection::wire()
{
    m_window.installEventFilter(this);
    for (QLineEdit* box : m_boxes)
        box->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->verticalHeader()->viewport()->installEventFilter(this);

    connect(m_newdate, &QPushButton::clicked, this, [this] { newdate_Click(); });
    connect(m_deldate, &QPushButton::clicked, this, [this] { deldate_Click(); });
    connect(m_neu_vom_rx, &QPushButton::clicked, this, [this] { neu_vom_rx_Click(); });
    connect(m_suchen, &QPushButton::clicked, this, [this] { suchen_Click(); });
    connect(m_qrgsort, &QPushButton::clicked, this,
            [this] { sort_Click(QStringLiteral("QRG DESC"), QStringLiteral("QRG ASC")); });
    connect(m_stationsort, &QPushButton::clicked, this,
            [this] { sort_Click(QStringLiteral("station, QRG ASC"), QStringLiteral("station, QRG DESC")); });
    // Toggled, not clicked: the caption follows the switch however it moves.
    connect(m_db_aktiv, &QPushButton::toggled, this, [this](bool pressed) { DB_AKTIV_Click(pressed); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_changing == 0 && current.isValid())
                    grid_row_chosen(current.row());
            });
    connect(&m_store, &StationStore::current_changed, this, [this] { Tabelle_RowChange(); });
    connect(&m_link, &ReceiverLink::status_arrived, this, [this](const StatusFrame& frame) {
        m_heard = frame;
        if (m_nicht_suchen == 0)
            follow_receiver();
    });
    connect(&m_link, &ReceiverLink::line_ready, this, [this] { m_nicht_suchen = 0; });
    m_watch->on_tick([this] { watch_file(); });
}

void StationSection::disable(const QString& reason)
{
    for (QLineEdit* box : m_boxes)
        box->setEnabled(false);
    for (QPushButton* button : {m_deldate, m_newdate, m_neu_vom_rx, m_suchen, m_stationsort, m_qrgsort, m_db_aktiv})
        button->setEnabled(false);
    m_grid->setEnabled(false);
    // A disabled widget shows no tooltip: the frame around them does, and a screen
    // reader reads the grid's description.
    m_frame->setToolTip(reason);
    m_grid->setAccessibleDescription(reason);
    const QString in_short = m_store.open_reason();
    m_boxes[Name]->setPlaceholderText(in_short.isEmpty()
                                          ? QStringLiteral("Stationsdatei nicht geöffnet")
                                          : QStringLiteral("Stationsdatei nicht geöffnet: %1").arg(in_short));
}

bool StationSection::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched == &m_window) {
        if (type == QEvent::Close && !close_allowed()) {
            event->ignore();
            return true;
        }
    } else if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && operator_focus_change(event)) {
        const auto box = std::find(m_boxes.begin(), m_boxes.end(), watched);
        if (box != m_boxes.end())
            type == QEvent::FocusIn ? box_GotFocus()
                                    : box_LostFocus(Box(box - m_boxes.begin()), static_cast<QFocusEvent*>(event)->reason());
    } else if (type == QEvent::MouseButtonRelease
               && (watched == m_grid->viewport() || watched == m_grid->verticalHeader()->viewport())) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Tabelle_Click();
    }
    return QObject::eventFilter(watched, event);
}

// Nothing typed is lost by closing unless the operator says so: when the edit cannot be
// written, the window stays open with the texts kept, or the operator discards the edit.
// Without that way out a file that refuses every write would hold the window open.
bool StationSection::close_allowed()
{
    StoreStatus status = write_typed();
    if (status.conflict != Conflict::None)
        status = resolve_conflict(status);
    if (status)
        return true;
    const QString question = status.message + QStringLiteral("\n\nDie Änderung verwerfen und das Fenster schließen?");
    if (!asking([&] {
            return m_prompter.ask_yes_no(QStringLiteral("Änderung nicht gespeichert"), question, Prompter::Default::No,
                                         Prompter::Icon::Question);
        }))
        return false;
    show_current();
    return true;
}

void StationSection::box_GotFocus() { m_flags.db_focus = true; }

void StationSection::box_LostFocus(Box box, Qt::FocusReason reason)
{
    const bool complete = !m_boxes[Bandwidth]->text().isEmpty() && !m_boxes[Name]->text().isEmpty()
                          && !m_boxes[Mode]->text().isEmpty();
    m_flags.db_focus = false;
    if (box == Frequency || !complete)
        return;
    // A click into the grid takes focus before the view places it. The write may ask and
    // read the list again, which would move the rows under the click: it waits until the
    // row clicked, as the operator saw it, is chosen, and that choice writes it first.
    if (reason == Qt::MouseFocusReason && QApplication::focusWidget() == m_grid) {
        QMetaObject::invokeMethod(this, [this] { write_edits(); }, Qt::QueuedConnection);
        return;
    }
    write_edits();
}

void StationSection::newdate_Click()
{
    if (!check_writable() || !write_edits())
        return;
    change_records([this] { m_store.add_new(); });
    m_boxes[Name]->setFocus(Qt::OtherFocusReason);
}

void StationSection::deldate_Click()
{
    if (m_store.has_current())
        delete_asked_about();
    m_enter->setFocus(Qt::OtherFocusReason);
}

// The question keeps events flowing, so a status frame can move the list while it is
// open: the station deleted is the one named in it, and none when that one is gone.
void StationSection::delete_asked_about()
{
    const Bookmark asked_about = m_store.bookmark();
    if (!asking([&] {
            return m_prompter.ask_yes_no(QStringLiteral("Datensatz Löschen"),
                                         m_boxes[Name]->text() + QStringLiteral(" löschen?"), Prompter::Default::Yes,
                                         Prompter::Icon::Stop);
        }))
        return;
    StoreStatus status;
    change_records([&] {
        m_store.go_to(asked_about);
        if (m_store.bookmark() == asked_about)
            status = m_store.delete_current(m_seen);
    });
    if (status.conflict != Conflict::None)
        status = resolve_delete_conflict();
    if (!status)
        report(status.message);
}

void StationSection::neu_vom_rx_Click()
{
    if (!m_link.cts())
        return;
    // Before the first status frame there is no setting to store.
    const auto& frame = m_link.last_frame();
    if (!frame || !frame->frequency_hz)
        return;
    if (!check_writable() || !write_edits())
        return;
    const StatusFrame heard = *frame;
    change_records([this] { m_store.add_new(); });
    m_boxes[Frequency]->setText(format_qrg(static_cast<double>(*heard.frequency_hz) / 1000));
    m_boxes[Bandwidth]->setText(heard.bandwidth_digit);
    m_boxes[Mode]->setText(heard.mode_digit);
    write_edits();
    m_boxes[Name]->setFocus(Qt::OtherFocusReason);
}

void StationSection::suchen_Click()
{
    m_grid->setFocus(Qt::OtherFocusReason);
    locate(m_heard);
}

// Both header buttons share one toggle, so a click on one turns the next direction of
// the other. A sort that fails leaves the toggle, so the next click tries it again.
void StationSection::sort_Click(const QString& when_set, const QString& when_unset)
{
    const Bookmark kept = m_store.bookmark();
    StoreStatus sorted;
    change_records([&] {
        sorted = m_store.sort(m_sort_toggle ? when_unset : when_set);
        m_store.go_to(kept);
    });
    if (!sorted) {
        report(sorted.message);
        return;
    }
    m_sort_toggle = !m_sort_toggle;
}

void StationSection::DB_AKTIV_Click(bool pressed)
{
    m_db_aktiv->setText(pressed ? QStringLiteral("Datenbank aktiv") : QStringLiteral("Datenbank inaktiv"));
}

// Runs whenever another record becomes current, whoever moved it. A record without a
// frequency (a fresh one from "Neu") gives the receiver nothing to tune to.
void StationSection::Tabelle_RowChange()
{
    show_current();
    m_nicht_suchen = -1;
    const auto record = m_store.current();
    if (m_db_aktiv->isChecked() && m_link.cts() && record && record->QRG)
        m_control.tune_station(m_boxes[Frequency]->text(), m_boxes[Mode]->text(), m_boxes[Bandwidth]->text());
    if (m_changing == 0)
        sync_grid();
}

void StationSection::Tabelle_Click()
{
    m_control.restart_watchdog();
    m_nicht_suchen = 0;
}

// The operator moved the grid: the edit of the record being left is written first, and
// when it cannot be, the grid goes back to that record with the typed texts kept.
// The row is chosen by its identity: the write may ask about another program's change,
// and the answer reads the list again, so the row clicked may stand elsewhere after it.
void StationSection::grid_row_chosen(int row)
{
    if (row == m_store.position())
        return;
    const qint64 chosen = m_store.identity_at(row);
    if (!write_edits()) {
        put_grid_back();
        return;
    }
    const int position = chosen == 0 ? row : m_store.position_of_identity(chosen);
    if (position < m_store.size())
        change_records([&] { m_store.go_to_position(position); });
    if (position != row)
        put_grid_back();
}

void StationSection::put_grid_back()
{
    sync_grid();
    // The view finishes its own click after this; put its selection right after that.
    QMetaObject::invokeMethod(this, [this] { sync_grid(); }, Qt::QueuedConnection);
}

// Following the receiver must neither stop for a dialog nor wait on the file, nor pull
// the record from under the operator's typing: it waits until the edit is done.
void StationSection::follow_receiver()
{
    if (!edited())
        locate(m_heard);
}

// `DB_AKTIV` is released while the row moves, so finding a station never tunes the
// receiver to it: neither the station found nor the first one passed on the way, which
// would go out when the find comes up empty.
void StationSection::locate(const StatusFrame& frame)
{
    const auto whole = whole_khz(frame);
    if (!whole || !write_edits())
        return;
    const bool was_pressed = m_db_aktiv->isChecked();
    m_db_aktiv->setChecked(false);
    change_records([&] {
        m_store.sort(SortOrder{SortKey{StationField::QRG}});
        m_store.find_qrg_from_first(*whole);
    });
    m_db_aktiv->setChecked(was_pressed);
}

// While a question is open the events go on: the list is not read again under it.
template <typename Question>
std::invoke_result_t<Question> StationSection::asking(Question&& question)
{
    ++m_asking;
    const auto answer = question();
    --m_asking;
    return answer;
}

void StationSection::watch_file()
{
    if (m_store.is_damaged() && !m_damage_told) {
        m_damage_told = true;
        report(m_store.damage_message());
    }
    if (idle() && m_store.changed_elsewhere())
        read_file_again();
}

// Nothing typed, nothing waiting to be written, no question open, no move under way.
bool StationSection::idle() const
{
    return m_asking == 0 && m_changing == 0 && !edited() && !m_store.current_is_new();
}

// Reading the list again moves no row by itself: the receiver is not tuned by it.
void StationSection::read_file_again()
{
    change_records([this] { m_store.refresh(); });
    show_current();
}

StoreStatus StationSection::resolve_conflict(const StoreStatus& conflict)
{
    StationRecord values;
    if (auto typed = typed_record(values); !typed)
        return typed;
    const QString name = m_seen ? m_seen->Station : values.Station;
    const bool deleted = conflict.conflict == Conflict::Deleted;
    const QString question = QString::fromUtf8(deleted ? deleted_question : changed_question).arg(name);
    const Resolution resolution = asking([&] {
        return deleted ? chosen_resolution(deleted_answers, m_prompter, question)
                       : chosen_resolution(changed_answers, m_prompter, question);
    });
    StoreStatus status;
    switch (resolution) {
    case Resolution::KeepMine:
        status = m_store.update(values, edited_fields());
        break;
    case Resolution::StoreAsNew:
        status = m_store.store_as_new(values);
        break;
    case Resolution::TakeTheOther:
    case Resolution::DeleteAnyway:
        break;
    }
    if (status)
        read_file_again();
    return status;
}

// Another program changed the station being deleted: the operator decides, as for an edit.
StoreStatus StationSection::resolve_delete_conflict()
{
    const QString question = QString::fromUtf8(delete_question).arg(m_seen ? m_seen->Station : QString());
    const Resolution resolution = asking([&] { return chosen_resolution(delete_answers, m_prompter, question); });
    StoreStatus status;
    if (resolution == Resolution::DeleteAnyway)
        change_records([&] { status = m_store.delete_current(); });
    if (status)
        read_file_again();
    return status;
}

template <typename Change>
void StationSection::change_records(Change&& change)
{
    ++m_changing;
    change();
    --m_changing;
    if (m_changing == 0)
        sync_grid();
}

void StationSection::sync_grid()
{
    ++m_changing;
    if (m_store.has_current()) {
        const int column = std::max(m_grid->currentIndex().column(), 0);
        m_grid->setCurrentIndex(m_model->index(m_store.position(), column));
    } else {
        m_grid->selectionModel()->clear();
    }
    --m_changing;
}

void StationSection::show_current()
{
    const auto record = m_store.current();
    m_seen = record;
    std::array<QString, BoxCount> texts;
    if (record)
        texts = {record->Station, record->QRG ? format_qrg(*record->QRG) : QString(), record->M, record->B};
    // With no record to hold them, typed texts would go nowhere.
    const bool read_only = !record || m_store.is_read_only();
    m_told.reset();
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        show_text(*m_boxes[i], texts[i]);
        m_shown[i] = m_boxes[i]->text();
        m_boxes[i]->setReadOnly(read_only);
    }
}

FieldSet StationSection::edited_fields() const
{
    FieldSet fields;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->text() != m_shown[i])
            fields.add(box_fields[i]);
    }
    return fields;
}

bool StationSection::edited() const { return !edited_fields().empty(); }

bool StationSection::write_edits()
{
    StoreStatus status = write_typed();
    if (status.conflict != Conflict::None)
        status = resolve_conflict(status);
    if (!status)
        report_failed_edit(status.message);
    return status.ok;
}

// Leaving a box and the action that left it both try the write: the operator hears of a
// failure once, and again only when the edit or the reason has changed.
void StationSection::report_failed_edit(const QString& message)
{
    FailedEdit failed{{}, message};
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        failed.texts[i] = m_boxes[i]->text();
    if (m_told == failed)
        return;
    m_told = failed;
    report(message);
}

// Only the fields whose box the operator changed are written: a frequency shown with
// two decimals is never rounded into the file, and a value no box changed keeps its type.
StoreStatus StationSection::write_typed()
{
    const FieldSet changed = edited_fields();
    if (!m_store.has_current() || changed.empty())
        return {};
    StationRecord values;
    if (auto typed = typed_record(values); !typed)
        return typed;
    const StoreStatus status = m_store.update(values, changed, m_seen);
    if (status)
        show_current();
    return status;
}

StoreStatus StationSection::typed_record(StationRecord& values) const
{
    values = {m_boxes[Name]->text(), m_store.current()->QRG, m_boxes[Mode]->text(), m_boxes[Bandwidth]->text()};
    if (!edited_fields().contains(StationField::QRG))
        return {};
    const QString typed = m_boxes[Frequency]->text().trimmed();
    values.QRG = typed.isEmpty() ? std::nullopt : parse_qrg(typed);
    if (!typed.isEmpty() && !values.QRG)
        return StoreStatus::failure(QStringLiteral("\"%1\" ist keine Frequenz. Bitte die Frequenz in kHz "
                                                   "eingeben, z. B. 9450,00.").arg(typed));
    return {};
}

bool StationSection::check_writable()
{
    const StoreStatus status = m_store.check_writable();
    if (!status)
        report(status.message);
    return status.ok;
}

void StationSection::report(const QString& text) { m_prompter.report_error(error_title, text); }

} // namespace zorvan
