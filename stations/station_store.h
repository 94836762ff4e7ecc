// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "record_set.h"
#include "row_cache.h"
#include "station_record.h"
#include "station_rows.h"
#include "store_file.h"
#include "store_status.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorvan {

// The station table "zorvantab" in a SQLite file and the record set held over it.
// Every write is one transaction on the file and reaches the record set only once the
// file has it, so the two never disagree. A file that is no database, is locked or
// cannot be opened is left exactly as it was: StoreFile opens and judges it. The record
// set holds what the order needs; the texts of a record are read from the file when
// asked for, and the last thousand or so read are kept.
class StationStore : public QObject, private RecordTexts {
    Q_OBJECT
public:
    static QString default_file_name() { return QStringLiteral("zorvan.mdb"); }

    // What open() does with a file of zero bytes.
    using EmptyFile = StoreFile::EmptyFile;

    explicit StationStore(QObject* parent = nullptr);
    ~StationStore() override;
    StationStore(const StationStore&) = delete;
    StationStore& operator=(const StationStore&) = delete;

    // Opens the file (creating it, or the table, when missing) and reads every row in
    // the table's own order; the first becomes current. A read-only file, or one in a
    // read-only folder, opens for reading: ok, with a message saying that changes cannot
    // be saved. A damaged file opens the same way, read only, with a message saying what
    // happened and that an export to another file saves what can still be read.
    StoreStatus open(const QString& path = default_file_name(), EmptyFile empty = EmptyFile::Refuse);
    bool is_open() const { return m_file.is_open(); }
    // The station file, as a whole path: the one open, or the one the last open tried.
    QString path() const { return m_file.path(); }
    bool is_read_only() const { return m_file.is_read_only(); }
    // Why the last open failed; empty while the store is open.
    QString open_error() const { return m_file.open_error(); }
    // The same in a few words, as StoreStatus::reason.
    QString open_reason() const { return m_file.open_reason(); }
    // The last open refused a file of zero bytes.
    bool found_empty_file() const { return m_file.found_empty_file(); }
    // Known since the open or since a read of a row failed; from then on nothing is
    // written to the file.
    bool is_damaged() const { return m_file.is_damaged(); }
    // What the operator is told of the damage: the file, what happened, what saves the rest.
    QString damage_message() const { return m_file.damage_message(); }

    // Whether another program has written to the file since it was last read.
    bool changed_elsewhere();
    // The file's data version on the store's connection, which another program's write
    // changes and the connection's own writes do not; empty while no file is open.
    std::optional<qint64> data_version();
    // Reads the file again after another program wrote to it, in the order the records
    // stood in; the current record stays current while it exists, and where it is gone
    // the one that takes its place is. No move of the current record is announced. A
    // record added and not written yet is dropped: read again only while none is.
    StoreStatus refresh();

    int size() const { return m_set.size(); }
    StationRecord record_at(int position) const;
    // The record's identity in the file, never given to another station; 0 for a
    // record not written yet. It outlasts refresh() where a position does not.
    qint64 identity_at(int position) const { return m_set.rowid_at(position); }
    // size() when no record has it.
    int position_of_identity(qint64 identity) const;
    // size() when no record is current (past the end).
    int position() const { return m_set.position(); }
    bool has_current() const { return m_set.has_current(); }
    std::optional<StationRecord> current() const;
    // The current record was added and is not in the file yet.
    bool current_is_new() const { return m_set.current_is_new(); }

    // The record-set operations. Texts are parsed from their closed forms; one that is
    // not understood changes nothing and gives false.
    // A sort that cannot read the texts it orders by (another program locks the file)
    // keeps the order and says why.
    StoreStatus sort(const QString& text);
    StoreStatus sort(const SortOrder& order);
    Bookmark bookmark() const { return m_set.bookmark(); }
    void go_to(Bookmark bookmark);
    void go_to_position(int position);
    void move_first();
    bool find(const QString& criterion);
    // move_first() and then find(criterion), with the record found worked out first so
    // that the current record moves once; leaving a record other than the first still
    // counts as a change of the current record even when the find comes back to it.
    bool find_from_first(const QString& criterion);
    // The first station at or above `khz` from the first record on: the receiver's locate.
    void find_qrg_from_first(qint64 khz);
    // Nothing happens on a file that cannot take changes.
    void add_new();
    // Writes the current record. A new one is written whole from `values`; of one in the
    // file only the fields in `changed` are written, and the others stay exactly as the
    // file holds them (a text in QRG, a NULL, a value no box could show). A record
    // another program deleted is not written back, nor, when `seen` (the record as the
    // operator saw it) is given, one it changed: the status names the conflict.
    StoreStatus update(const StationRecord& values, FieldSet changed = FieldSet::all(),
                       const std::optional<StationRecord>& seen = std::nullopt);
    // Writes `values` as a new row in place of the current record, whose row another
    // program deleted.
    StoreStatus store_as_new(const StationRecord& values);
    // Deletes the current record. One another program deleted meanwhile is gone all the
    // same; one it changed is not deleted when `seen` (the record as the operator saw it)
    // is given: the status names the conflict.
    StoreStatus delete_current(const std::optional<StationRecord>& seen = std::nullopt);
    // Adds many records in one transaction, after the others; the current record stays.
    StoreStatus append(const std::vector<StationRecord>& records);
    // A failure naming the file when it cannot take changes (read-only, not open).
    StoreStatus check_writable() const { return m_file.check_writable(); }
    // Appends, in one transaction, the records that are not in the file yet: one with the
    // name and the frequency (to the Hz) of a station there, or of one before it in
    // `records`, is left out and its index put in `duplicates`.
    StoreStatus append_absent(const std::vector<StationRecord>& records, std::vector<std::size_t>& duplicates);
    // Hands every station of the file to `visit`, in the table's own order, as the file
    // holds them now. Of a damaged file only the rows that read correctly are handed on;
    // `unreadable` counts the others.
    StoreStatus for_each_in_file(const std::function<void(const StationRecord&)>& visit, int& unreadable) const;

    // For the other tables the station file keeps (the log): the store's own connection,
    // so their writes are not taken for another program's, and one write under the
    // store's rules: refused on a file that cannot take changes, one transaction that
    // `work` fills, committed when it returns true, else rolled back, with the reason
    // named as for a station.
    QSqlDatabase database() const { return m_file.database(); }
    StoreStatus write(const std::function<bool(QSqlQuery&)>& work);

signals:
    void about_to_reset();
    void reset_done();
    void about_to_insert(int first, int last);
    void inserted();
    void about_to_remove(int position);
    void removed();
    void record_changed(int position);
    // One record moves from `from` to stand at `to`; the others keep their order.
    void about_to_move(int from, int to);
    void moved();
    // The current record is now another record (or none).
    void current_changed();

private:
    bool scan(StationField field, const Taker& take) override;
    QString text(qint64 rowid, StationField field) override;
    // The row as the file holds it, texts empty when it cannot be read.
    StationRecord row(qint64 rowid) const;
    void note_skipped_rows();
    StoreStatus insert_current(const StationRecord& record);
    StoreStatus check_unchanged(qint64 rowid, const std::optional<StationRecord>& seen);
    StoreStatus delete_row(qint64 rowid, const std::optional<StationRecord>& seen);
    // Of the rows beyond `after`, in rowid order.
    StoreStatus for_each_readable(const std::function<void(const StationRecord&)>& visit, int& unreadable,
                                  qint64 after) const;
    template <typename Move>
    void move(Move&& how, bool passes_another = false);
    void drop_unwritten(Bookmark left);
    StoreStatus load();
    StoreStatus rows_failure() const;
    // Writes `records` in the transaction begun, commits, and puts them into the record set.
    StoreStatus insert_and_commit(const std::vector<StationRecord>& records);
    void close_connection();
    void close();

    StoreFile m_file;
    // Rows left out when the file was read, for a damaged page.
    int m_skipped_rows = 0;
    qint64 m_data_version = 0;
    std::unique_ptr<StationRows> m_rows;
    mutable RowCache m_cache;
    RecordSet m_set;
};

} // namespace zorvan
