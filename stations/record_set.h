#pragma once

#include "record_query.h"
#include "station_record.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <optional>
#include <vector>

namespace zorvan {

// The station records held in memory: an order over them, a current record (or none,
// past the end), bookmarks that survive a re-sort, and the search from the current
// record. Knows nothing of the file; the store keeps the two in step.
class RecordSet {
public:
    // rowid 0: a new record that is not in the file yet.
    struct Entry {
        StationRecord record;
        qint64 rowid = 0;
    };

    RecordSet();

    // Takes the records in the table's own order; the first becomes current.
    void assign(std::vector<Entry> entries);

    int size() const { return static_cast<int>(m_order.size()); }
    bool empty() const { return m_order.empty(); }
    const StationRecord& at(int position) const;
    // size() when no record is current.
    int position() const { return m_position; }
    bool has_current() const { return m_position < size(); }
    const StationRecord* current() const;
    qint64 current_rowid() const;
    bool current_is_new() const { return has_current() && current_rowid() == 0; }

    Bookmark bookmark() const;
    // False, and nothing moves, when the bookmarked record is gone.
    bool go_to(Bookmark bookmark);
    // A position past the last record leaves no record current.
    void go_to_position(int position);
    void move_first();
    // Whether the records stand in this order and nothing has disturbed it since.
    bool is_sorted_by(const SortOrder& order) const { return m_sorted_by == order && m_displaced.empty(); }
    // A row that sort(order) would move on its own, the others standing in order.
    struct RowMove {
        int from = 0;
        int to = 0; // its position once moved
    };
    // The one move that brings the records into this order after a single record was
    // added or changed; none when sort(order) has more to do than that.
    std::optional<RowMove> single_move(const SortOrder& order);
    // Re-orders; the current record stays current.
    void sort(const SortOrder& order);
    int position_of(Bookmark bookmark) const;
    // From the current record forward, the first with QRG >= khz; past the end if none.
    void find_qrg_at_least(qint64 khz);

    // A new, empty record at the end of the order; it becomes current. Returns its position.
    int add_new();
    // Records read from the file, after the others; the current record stays current.
    void append(std::vector<Entry> entries);
    // The current record as it now stands in the file.
    void store_current(const StationRecord& record, qint64 rowid);
    // Takes the record at `position` out. When it was current, the record that moves
    // into its place becomes current (the last one when it stood at the end).
    void remove_at(int position);

private:
    struct Slot {
        Entry entry;
        std::optional<QCollatorSortKey> name_key;
    };

    int id_at(int position) const { return m_order[static_cast<std::size_t>(position)]; }
    Slot& slot(int id) { return m_slots[static_cast<std::size_t>(id)]; }
    const Slot& slot(int id) const { return m_slots[static_cast<std::size_t>(id)]; }
    int position_of_id(int id) const;
    int compare(int left, int right, const SortKey& key);
    bool less(int left, int right, const SortOrder& order);
    // Takes the record displaced from its place out of the order and puts it back where
    // the order wants it.
    void move_into_place(const RowMove& move);
    // Notes a record that may no longer stand where the order wants it.
    void displace(int id);
    const QCollatorSortKey& name_key(int id);
    bool sorted_by_rising_qrg() const;

    std::vector<Slot> m_slots;
    std::vector<int> m_order;
    int m_position = 0;
    QCollator m_collator;
    // The order the records stand in, apart from the displaced ones.
    std::optional<SortOrder> m_sorted_by;
    std::vector<int> m_displaced;
};

} // namespace zorvan
