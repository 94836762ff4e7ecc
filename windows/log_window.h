// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"
#include "log_fill.h"
#include "station_store.h"
#include "toggle_window.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zorvan {

class EventLoop;
class LogModel;
class LogStore;
class Prompter;
class ReceiverControl;
class Timer;

// The "Logbuch" window: the log's entries, searched and sorted, and the chosen entry's
// fields. "Eintragen" writes a new entry filled from what is known now; an edit is
// written once it is valid, when another entry is chosen, Enter is pressed in a line or
// the window hides. Another console's writes to the file show within a
// second while the window is open. F10 opens and closes it, as in the main window.
class LogWindow : public ToggleWindow {
    Q_OBJECT
public:
    struct Wiring {
        LogStore& log;
        StationStore& stations; // the file's state: read-only or damaged
        EventLoop& loop;
        ReceiverControl& control;
        Prompter& prompter;
        std::function<LogFill()> fill;     // a new entry filled from what is known now
        std::function<QDateTime()> utc_now; // for "Ende"
    };

    explicit LogWindow(const Wiring& wiring, QWidget* parent = nullptr);
    ~LogWindow() override;

    // Writes an edit that is valid; for one that is not, asks whether to keep editing
    // (false) or to drop it. The main window asks this before the console closes.
    bool close_allowed();

public slots:
    // Opens the window if hidden and makes an entry, as "Eintragen" does.
    void make_entry();

protected:
    bool may_hide() override;
    // The main window's close asks, too: nothing typed here is lost with the console.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_fields();
    void build_layout();
    void connect_controls();

    void reload();
    void update_writable();
    void show_count();
    void select(qint64 id);
    void show_entry(const LogEntry* entry);
    void chosen_changed(const QModelIndex& current);
    // The chosen entry with what the operator typed.
    LogEntry typed() const;
    bool edited() const;
    // Shows the reasons beside the fields; true when the typed entry can be written.
    bool check_typed();
    // Writes the chosen entry as typed, when changed; a failure keeps the fields as typed.
    StoreStatus write_edit();
    StoreStatus store_deleted_as_new(const LogEntry& entry);
    void show_failure(const StoreStatus& status);

    void Eintragen_Click();
    void Ende_Click();
    void Loeschen_Click();
    void Liste_DblClick(const QModelIndex& index);
    void watch_tick();

    LogStore& m_log;
    StationStore& m_stations;
    ReceiverControl& m_control;
    Prompter& m_prompter;
    std::function<LogFill()> m_fill;
    std::function<QDateTime()> m_utc_now;
    std::unique_ptr<Timer> m_watch;

    LogModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_reason = nullptr;
    QTableView* m_list = nullptr;
    QLineEdit* m_station = nullptr;
    QLineEdit* m_sinpo = nullptr;
    QLabel* m_sinpo_error = nullptr;
    QLineEdit* m_language = nullptr;
    QLineEdit* m_target = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QLineEdit* m_begin = nullptr;
    QLineEdit* m_end = nullptr;
    QLabel* m_end_error = nullptr;
    QLineEdit* m_khz = nullptr;
    QLineEdit* m_mode = nullptr;
    QLineEdit* m_bandwidth = nullptr;
    QLineEdit* m_level = nullptr;
    QLineEdit* m_peak = nullptr;
    // Why receiver fields of a new entry stay empty; what a write refused and why.
    QLabel* m_missing = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_make = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_delete = nullptr;

    // The chosen entry as the file holds it, and the end "Ende" set and not yet written.
    std::optional<LogEntry> m_seen;
    QDateTime m_typed_end;
    QString m_load_error;
    bool m_loaded = false;
    // While the list is filled or a choice put back, a change of row is no move of the operator's.
    bool m_arranging = false;
};

} // namespace zorvan
