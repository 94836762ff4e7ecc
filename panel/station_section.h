// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "front_panel.h"
#include "protocol.h"
#include "record_query.h"

#include <QObject>
#include <QString>

#include "station_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace zorvan {

class EventLoop;
class Prompter;
class ReceiverControl;
class ReceiverLink;
class StationStore;
class StationTableModel;
class Timer;
struct PanelFlags;
struct StoreStatus;

// The database section of the window: the station grid over the record set, the four
// edit boxes bound to its current record, and the buttons around them. The list
// follows the receiver before each status frame is shown; moving to another station tunes
// the receiver while `DB_AKTIV` is pressed. Once a second, while the operator is not
// editing, it looks whether another program wrote to the station file and reads the
// list again. Make it after the window and the opened store, and let it go before them.
class StationSection : public QObject {
    Q_OBJECT
public:
    // What the section works with besides the list: the window it may keep open, its
    // controls there, the receiver it reads and tunes, the window's focus flags, and the
    // loop that paces its look at the file.
    struct Wiring {
        QWidget& window;
        const StationControls& controls;
        const ReceiverLink& link;
        ReceiverControl& control;
        PanelFlags& flags;
        EventLoop& loop;
    };

    StationSection(const Wiring& wiring, StationStore& store, Prompter& prompter);
    ~StationSection() override;
    StationSection(const StationSection&) = delete;
    StationSection& operator=(const StationSection&) = delete;

    // The list follows the receiver's next status frame: not after a move in the list,
    // again after a click into the grid or a line that is new to the receiver.
    bool follows_receiver() const { return m_nicht_suchen == 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Box { Name, Frequency, Mode, Bandwidth, BoxCount };

    void wire();
    void dress_grid();
    void disable(const QString& reason);

    bool close_allowed();
    void box_GotFocus();
    void box_LostFocus(Box box, Qt::FocusReason reason);
    void newdate_Click();
    void deldate_Click();
    void delete_asked_about();
    void neu_vom_rx_Click();
    void suchen_Click();
    void sort_Click(const QString& when_set, const QString& when_unset);
    void DB_AKTIV_Click(bool pressed);
    void Tabelle_RowChange();
    void Tabelle_Click();
    void grid_row_chosen(int row);
    // Puts the grid's row back on the current record after a click that did not land there.
    void put_grid_back();

    void follow_receiver();
    // The one-second look at the file: damage found by a read is told once, and another
    // program's changes are read while nothing is being edited or asked.
    void watch_file();
    bool idle() const;
    void read_file_again();
    // Another program changed or deleted the record being written: the operator decides.
    StoreStatus resolve_conflict(const StoreStatus& conflict);
    StoreStatus resolve_delete_conflict();
    template <typename Question>
    std::invoke_result_t<Question> asking(Question&& question);
    void locate(const StatusFrame& frame);
    // Every change of the record set runs through here, so the grid's own row moves
    // are told apart from the ones the program makes, and the grid is put in step once.
    template <typename Change>
    void change_records(Change&& change);
    void sync_grid();
    void show_current();
    // The fields whose box holds another text than the record showed.
    FieldSet edited_fields() const;
    bool edited() const;
    // Writes what the boxes hold into the current record; false, with the texts kept and
    // the operator told why, when that cannot be done.
    bool write_edits();
    // The same, handing the failure back instead of telling the operator.
    StoreStatus write_typed();
    // The record the boxes hold; a failure when the frequency typed is none.
    StoreStatus typed_record(StationRecord& values) const;
    void report_failed_edit(const QString& message);
    bool check_writable();
    void report(const QString& text);

    QWidget& m_window;
    const ReceiverLink& m_link;
    ReceiverControl& m_control;
    PanelFlags& m_flags;
    StationStore& m_store;
    Prompter& m_prompter;
    StationTableModel* m_model = nullptr;

    std::array<QLineEdit*, BoxCount> m_boxes{};
    std::array<QString, BoxCount> m_shown;
    // The record as the boxes showed it, to tell another program's change from none.
    std::optional<StationRecord> m_seen;
    std::unique_ptr<Timer> m_watch;
    bool m_damage_told = false;
    int m_asking = 0;
    QPushButton* m_deldate;
    QPushButton* m_newdate;
    QPushButton* m_neu_vom_rx;
    QPushButton* m_suchen;
    QPushButton* m_stationsort;
    QPushButton* m_qrgsort;
    QPushButton* m_db_aktiv;
    QPushButton* m_enter;
    QTableView* m_grid;
    QWidget* m_frame;

    // The edit whose failure the operator was last told of, and why.
    struct FailedEdit {
        std::array<QString, BoxCount> texts;
        QString message;
        friend bool operator==(const FailedEdit&, const FailedEdit&) = default;
    };
    std::optional<FailedEdit> m_told;

    // The receiver's last status frame, found again by "Suchen", and whether the list
    // follows the next one: -1 after a move in the list until a click into the grid.
    StatusFrame m_heard;
    std::int16_t m_nicht_suchen = 0;
    bool m_sort_toggle = false;
    int m_changing = 0;
};

} // namespace zorvan
