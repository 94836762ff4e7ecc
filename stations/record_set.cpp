#include "record_set.h"

#include <algorithm>

namespace zorvan {

namespace {

// Records without a frequency come first in rising order, as in the desktop database.
int compare_qrg(const std::optional<double>& left, const std::optional<double>& right)
{
    if (!left || !right)
        return int(bool(left)) - int(bool(right));
    return (*left > *right) - (*left < *right);
}

int compare_text(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive);
}

bool at_least(const std::optional<double>& qrg, qint64 khz)
{
    return qrg && *qrg >= static_cast<double>(khz);
}

} // namespace

RecordSet::RecordSet() : m_collator(QLocale(QLocale::German, QLocale::Germany))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void RecordSet::assign(std::vector<Entry> entries)
{
    m_slots.clear();
    m_order.clear();
    m_displaced.clear();
    m_slots.reserve(entries.size());
    m_order.reserve(entries.size());
    append(std::move(entries));
    m_position = 0;
}

const StationRecord& RecordSet::at(int position) const { return slot(id_at(position)).entry.record; }

const StationRecord* RecordSet::current() const
{
    return has_current() ? &at(m_position) : nullptr;
}

qint64 RecordSet::current_rowid() const
{
    return has_current() ? slot(id_at(m_position)).entry.rowid : 0;
}

Bookmark RecordSet::bookmark() const
{
    return has_current() ? Bookmark{id_at(m_position)} : Bookmark{};
}

int RecordSet::position_of(Bookmark bookmark) const
{
    if (!bookmark.is_valid() || bookmark.id >= static_cast<qint64>(m_slots.size()))
        return size();
    return position_of_id(static_cast<int>(bookmark.id));
}

bool RecordSet::go_to(Bookmark bookmark)
{
    const int found = position_of(bookmark);
    if (found == size())
        return false;
    m_position = found;
    return true;
}

void RecordSet::go_to_position(int position) { m_position = std::clamp(position, 0, size()); }

void RecordSet::move_first() { m_position = 0; }

void RecordSet::sort(const SortOrder& order)
{
    // Sorting again by the order the records already stand in changes nothing; the
    // station list asks for it after every status frame.
    if (is_sorted_by(order))
        return;
    if (const auto move = single_move(order)) {
        move_into_place(*move);
        return;
    }
    const Bookmark kept = bookmark();
    std::sort(m_order.begin(), m_order.end(), [&](int left, int right) { return less(left, right, order); });
    m_sorted_by = order;
    m_displaced.clear();
    m_position = kept.is_valid() ? position_of_id(static_cast<int>(kept.id)) : size();
}

std::optional<RecordSet::RowMove> RecordSet::single_move(const SortOrder& order)
{
    if (m_sorted_by != order || m_displaced.size() != 1)
        return std::nullopt;
    const int id = m_displaced.front();
    const int from = position_of_id(id);
    if (from == size())
        return std::nullopt;
    // The others stand in order: halving among them finds the place, counted without
    // the record itself.
    const auto before = m_order.begin() + from;
    const auto below = [&](int other, int moved) { return less(other, moved, order); };
    const int ahead = static_cast<int>(std::lower_bound(m_order.begin(), before, id, below) - m_order.begin());
    if (ahead < from)
        return RowMove{from, ahead};
    const int behind = static_cast<int>(std::lower_bound(before + 1, m_order.end(), id, below) - m_order.begin());
    return RowMove{from, behind - 1};
}

void RecordSet::move_into_place(const RowMove& move)
{
    const auto first = m_order.begin();
    if (move.to < move.from)
        std::rotate(first + move.to, first + move.from, first + move.from + 1);
    else
        std::rotate(first + move.from, first + move.from + 1, first + move.to + 1);
    if (m_position == move.from)
        m_position = move.to;
    else if (move.from < m_position && m_position <= move.to)
        --m_position;
    else if (move.to <= m_position && m_position < move.from)
        ++m_position;
    m_displaced.clear();
}

bool RecordSet::less(int left, int right, const SortOrder& order)
{
    for (const SortKey& key : order) {
        const int result = compare(left, right, key);
        if (result != 0)
            return key.descending ? result > 0 : result < 0;
    }
    return left < right;
}

void RecordSet::displace(int id)
{
    if (std::find(m_displaced.begin(), m_displaced.end(), id) == m_displaced.end())
        m_displaced.push_back(id);
}

void RecordSet::find_qrg_at_least(qint64 khz)
{
    const auto from = m_order.begin() + m_position;
    const auto matches = [&](int id) { return at_least(slot(id).entry.record.QRG, khz); };
    // In rising frequency order the matches form the tail, so halving finds the first.
    const auto found = sorted_by_rising_qrg()
                           ? std::partition_point(from, m_order.end(), [&](int id) { return !matches(id); })
                           : std::find_if(from, m_order.end(), matches);
    m_position = static_cast<int>(found - m_order.begin());
}

void RecordSet::append(std::vector<Entry> entries)
{
    const bool past_end = !has_current();
    for (auto& entry : entries) {
        m_order.push_back(static_cast<int>(m_slots.size()));
        m_slots.push_back(Slot{std::move(entry), std::nullopt});
    }
    if (past_end)
        m_position = size();
    m_sorted_by.reset();
}

int RecordSet::add_new()
{
    displace(static_cast<int>(m_slots.size()));
    m_order.push_back(static_cast<int>(m_slots.size()));
    m_slots.push_back(Slot{});
    m_position = size() - 1;
    return m_position;
}

void RecordSet::store_current(const StationRecord& record, qint64 rowid)
{
    if (!has_current())
        return;
    Slot& changed = slot(id_at(m_position));
    if (changed.entry.record.Station != record.Station)
        changed.name_key.reset();
    changed.entry = Entry{record, rowid};
    displace(id_at(m_position));
}

void RecordSet::remove_at(int position)
{
    if (position < 0 || position >= size())
        return;
    const bool was_current = position == m_position;
    // The slot stays so that ids, and the bookmarks made of them, never change hands.
    const int id = id_at(position);
    slot(id) = Slot{};
    std::erase(m_displaced, id);
    m_order.erase(m_order.begin() + position);
    if (m_position > position)
        --m_position;
    else if (was_current && m_position == size() && !m_order.empty())
        m_position = size() - 1;
}

int RecordSet::position_of_id(int id) const
{
    return static_cast<int>(std::find(m_order.begin(), m_order.end(), id) - m_order.begin());
}

int RecordSet::compare(int left, int right, const SortKey& key)
{
    const StationRecord& a = slot(left).entry.record;
    const StationRecord& b = slot(right).entry.record;
    switch (key.field) {
    case StationField::Station:
        return name_key(left).compare(name_key(right));
    case StationField::QRG:
        return compare_qrg(a.QRG, b.QRG);
    case StationField::M:
        return compare_text(a.M, b.M);
    case StationField::B:
        return compare_text(a.B, b.B);
    }
    return 0;
}

// Collation keys are worked out once a name; comparing them is far cheaper than
// comparing the names through the collator on every step of a sort.
const QCollatorSortKey& RecordSet::name_key(int id)
{
    Slot& named = slot(id);
    if (!named.name_key)
        named.name_key.emplace(m_collator.sortKey(named.entry.record.Station));
    return *named.name_key;
}

bool RecordSet::sorted_by_rising_qrg() const
{
    return m_displaced.empty() && m_sorted_by && !m_sorted_by->empty() && m_sorted_by->front() == SortKey{StationField::QRG, false};
}

} // namespace zorvan
