#include "record_set.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace zorvan {

namespace {

constexpr qint64 gone = -1;
constexpr double no_qrg = std::numeric_limits<double>::quiet_NaN();
// Below this many items a comparison sort beats counting 65,536 buckets.
constexpr std::size_t radix_least = 4096;

// Records without a frequency come first in rising order, as in the desktop database.
int compare_qrg(double left, double right)
{
    const bool has_left = !std::isnan(left);
    const bool has_right = !std::isnan(right);
    if (!has_left || !has_right)
        return int(has_left) - int(has_right);
    return (left > right) - (left < right);
}

// A frequency as a number whose unsigned order is the order of compare_qrg.
std::uint64_t qrg_bits(double khz)
{
    if (std::isnan(khz))
        return 0;
    const auto bits = std::bit_cast<std::uint64_t>(khz == 0.0 ? 0.0 : khz);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

QString field_of(const StationRecord& record, StationField field)
{
    switch (field) {
    case StationField::Station:
        return record.Station;
    case StationField::M:
        return record.M;
    case StationField::B:
        return record.B;
    case StationField::QRG:
        break;
    }
    return {};
}

// A record and a few bytes of its first sort key.
struct Item {
    std::uint32_t prefix;
    int id;
};
using Items = std::vector<Item>;

bool prefix_less(const Item& left, const Item& right) { return left.prefix < right.prefix; }

// Stable, by the prefix, sixteen bits a pass; a pass where every item falls in one
// bucket is left out.
void radix_sort(Items::iterator first, Items::iterator last, Items& spare)
{
    const auto count = static_cast<std::size_t>(last - first);
    if (count < radix_least) {
        std::stable_sort(first, last, prefix_less);
        return;
    }
    spare.resize(std::max(spare.size(), count));
    std::vector<std::size_t> buckets(std::size_t{1} << 16);
    for (const int shift : {0, 16}) {
        std::fill(buckets.begin(), buckets.end(), 0);
        for (auto item = first; item != last; ++item)
            ++buckets[(item->prefix >> shift) & 0xffff];
        if (std::find(buckets.begin(), buckets.end(), count) != buckets.end())
            continue;
        std::exclusive_scan(buckets.begin(), buckets.end(), buckets.begin(), std::size_t{0});
        for (auto item = first; item != last; ++item)
            spare[buckets[(item->prefix >> shift) & 0xffff]++] = *item;
        std::copy(spare.begin(), spare.begin() + static_cast<std::ptrdiff_t>(count), first);
    }
}

} // namespace

RecordSet::RecordSet(RecordTexts& texts) : m_texts(texts), m_collator(QLocale(QLocale::German, QLocale::Germany))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

RecordSet::~RecordSet() = default;

void RecordSet::assign(Keys keys)
{
    m_rowids = std::move(keys.rowids);
    m_qrgs = std::move(keys.qrgs);
    m_unwritten.clear();
    m_displaced.clear();
    m_sorted_by.reset();
    m_order.resize(m_rowids.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_position = 0;
    m_qrg_order = sorted_by_chunks(m_order, SortOrder{{StationField::QRG, false}});
}

std::optional<double> RecordSet::qrg_at(int position) const
{
    const double khz = m_qrgs[slot_at(position)];
    return std::isnan(khz) ? std::nullopt : std::optional<double>(khz);
}

const StationRecord* RecordSet::unwritten_at(int position) const
{
    const auto found = m_unwritten.find(m_order[static_cast<std::size_t>(position)]);
    return found == m_unwritten.end() ? nullptr : &found->second;
}

Bookmark RecordSet::bookmark() const
{
    return has_current() ? Bookmark{m_order[static_cast<std::size_t>(m_position)]} : Bookmark{};
}

int RecordSet::position_of(Bookmark bookmark) const
{
    if (!bookmark.is_valid() || bookmark.id >= static_cast<qint64>(m_rowids.size()))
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

bool RecordSet::sort(const SortOrder& order)
{
    // Sorting again by the order the records already stand in changes nothing; the
    // station list asks for it after every status frame.
    if (is_sorted_by(order))
        return true;
    if (const auto move = single_move(order)) {
        move_into_place(*move);
        return true;
    }
    const Bookmark kept = bookmark();
    const bool ready = !m_qrg_order.empty() && order == SortOrder{{StationField::QRG, false}};
    if (ready) {
        m_order = std::move(m_qrg_order);
    } else {
        if (!load_columns(order))
            return false;
        sort_all(order);
        m_columns.clear();
    }
    m_qrg_order = {};
    m_sorted_by = order;
    m_displaced.clear();
    m_position = kept.is_valid() ? position_of_id(static_cast<int>(kept.id)) : size();
    return true;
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
    m_qrg_order = {};
}

void RecordSet::disturb()
{
    m_sorted_by.reset();
    m_qrg_order = {};
}

void RecordSet::find_qrg_at_least(qint64 khz)
{
    const auto from = m_order.begin() + m_position;
    const auto matches = [&](int id) {
        const double qrg = m_qrgs[static_cast<std::size_t>(id)];
        return !std::isnan(qrg) && qrg >= static_cast<double>(khz);
    };
    // In rising frequency order the matches form the tail, so halving finds the first.
    const auto found = sorted_by_rising_qrg()
                           ? std::partition_point(from, m_order.end(), [&](int id) { return !matches(id); })
                           : std::find_if(from, m_order.end(), matches);
    m_position = static_cast<int>(found - m_order.begin());
}

void RecordSet::append(Keys keys)
{
    const bool past_end = !has_current();
    for (std::size_t i = 0; i < keys.rowids.size(); ++i) {
        m_order.push_back(static_cast<int>(m_rowids.size()));
        m_rowids.push_back(keys.rowids[i]);
        m_qrgs.push_back(keys.qrgs[i]);
    }
    if (past_end)
        m_position = size();
    disturb();
}

int RecordSet::add_new()
{
    const auto id = static_cast<int>(m_rowids.size());
    displace(id);
    m_order.push_back(id);
    m_rowids.push_back(0);
    m_qrgs.push_back(no_qrg);
    m_unwritten.emplace(id, StationRecord{});
    m_position = size() - 1;
    return m_position;
}

void RecordSet::store_current(const StationRecord& record, qint64 rowid)
{
    if (!has_current())
        return;
    const int id = m_order[static_cast<std::size_t>(m_position)];
    m_rowids[static_cast<std::size_t>(id)] = rowid;
    m_qrgs[static_cast<std::size_t>(id)] = record.QRG.value_or(no_qrg);
    m_unwritten.erase(id);
    displace(id);
}

void RecordSet::remove_at(int position)
{
    if (position < 0 || position >= size())
        return;
    const bool was_current = position == m_position;
    const int id = m_order[static_cast<std::size_t>(position)];
    m_rowids[static_cast<std::size_t>(id)] = gone;
    m_qrgs[static_cast<std::size_t>(id)] = no_qrg;
    m_unwritten.erase(id);
    std::erase(m_displaced, id);
    m_qrg_order = {};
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
    switch (key.field) {
    case StationField::Station:
        return compare_names(left, right);
    case StationField::QRG:
        return compare_qrg(m_qrgs[static_cast<std::size_t>(left)], m_qrgs[static_cast<std::size_t>(right)]);
    case StationField::M:
    case StationField::B:
        return text_of(left, key.field).compare(text_of(right, key.field), Qt::CaseInsensitive);
    }
    return 0;
}

// While a sort runs the compact keys decide wherever they differ; the collator has the
// last word on names the keys cannot tell apart, and on every name without a key.
int RecordSet::compare_names(int left, int right)
{
    const SortColumn* names = column(StationField::Station);
    if (names && names->kind(left) != SortColumn::Kind::Slow && names->kind(right) != SortColumn::Kind::Slow) {
        const int keys = names->key(left).compare(names->key(right));
        if (keys != 0)
            return keys;
        if (names->kind(left) == SortColumn::Kind::Exact && names->kind(right) == SortColumn::Kind::Exact)
            return 0;
    }
    return m_collator.compare(text_of(left, StationField::Station), text_of(right, StationField::Station));
}

QString RecordSet::text_of(int id, StationField field)
{
    if (const auto found = m_unwritten.find(id); found != m_unwritten.end())
        return field_of(found->second, field);
    const SortColumn* held = column(field);
    if (held && held->kind(id) != SortColumn::Kind::Exact)
        return held->text(id);
    return m_texts.text(m_rowids[static_cast<std::size_t>(id)], field);
}

const SortColumn* RecordSet::column(StationField field) const
{
    const auto found = std::find_if(m_columns.begin(), m_columns.end(), [&](const auto& c) { return c.first == field; });
    return found == m_columns.end() ? nullptr : &found->second;
}

// Reads each text field the order compares, once for all records, in the table's order.
bool RecordSet::load_columns(const SortOrder& order)
{
    m_columns.clear();
    for (const SortKey& key : order) {
        if (key.field == StationField::QRG || column(key.field))
            continue;
        if (key.field == StationField::Station && !m_keys)
            m_keys = std::make_unique<PrimaryKeys>(m_collator);
        SortColumn texts(m_rowids.size(), key.field == StationField::Station ? m_keys.get() : nullptr);
        const std::vector<int> ids = written_by_rowid();
        auto next = ids.begin();
        const bool read = m_texts.scan(key.field, [&](qint64 rowid, QByteArrayView utf8) {
            next = std::find_if(next, ids.end(), [&](int id) { return m_rowids[static_cast<std::size_t>(id)] >= rowid; });
            if (next != ids.end() && m_rowids[static_cast<std::size_t>(*next)] == rowid)
                texts.set(*next, utf8);
        });
        if (!read) {
            m_columns.clear();
            return false;
        }
        for (const auto& [id, record] : m_unwritten)
            texts.set(id, field_of(record, key.field).toUtf8());
        m_columns.emplace_back(key.field, std::move(texts));
    }
    return true;
}

// The records in the file, in rising rowid order; rows read in the table's order meet
// them in a single pass.
std::vector<int> RecordSet::written_by_rowid() const
{
    std::vector<int> ids;
    ids.reserve(m_order.size());
    for (const int id : m_order) {
        if (m_rowids[static_cast<std::size_t>(id)] > 0)
            ids.push_back(id);
    }
    const auto by_rowid = [&](int left, int right) {
        return m_rowids[static_cast<std::size_t>(left)] < m_rowids[static_cast<std::size_t>(right)];
    };
    std::sort(ids.begin(), ids.end(), by_rowid);
    return ids;
}

void RecordSet::sort_all(const SortOrder& order)
{
    if (sorts_by_chunks(order)) {
        m_order = sorted_by_chunks(std::move(m_order), order);
        return;
    }
    std::sort(m_order.begin(), m_order.end(), [&](int left, int right) { return less(left, right, order); });
}

bool RecordSet::sorts_by_chunks(const SortOrder& order) const
{
    const StationField first = order.front().field;
    if (first == StationField::QRG)
        return true;
    const SortColumn* names = column(StationField::Station);
    return first == StationField::Station && names && !names->any_slow();
}

// Sorts by four bytes of the first key at a time, counting rather than comparing, and
// goes on to the next four bytes only among records still level; records whose first
// keys are equal are left to the whole order.
std::vector<int> RecordSet::sorted_by_chunks(std::vector<int> ids, const SortOrder& order)
{
    const SortKey& first = order.front();
    Items items(ids.size());
    std::transform(ids.begin(), ids.end(), items.begin(), [](int id) { return Item{0, id}; });
    ids = {};
    Items spare;
    struct Range {
        std::ptrdiff_t begin;
        std::ptrdiff_t end;
        int depth;
    };
    std::vector<Range> ranges{{0, static_cast<std::ptrdiff_t>(items.size()), 0}};
    while (!ranges.empty()) {
        const Range range = ranges.back();
        ranges.pop_back();
        const auto begin = items.begin() + range.begin;
        const auto end = items.begin() + range.end;
        for (auto item = begin; item != end; ++item)
            item->prefix = chunk(item->id, first, range.depth);
        radix_sort(begin, end, spare);
        for (auto run = begin; run != end;) {
            const auto run_end = std::find_if(run, end, [&](const Item& item) { return item.prefix != run->prefix; });
            if (run_end - run > 1 && goes_on(run->prefix, first, range.depth))
                ranges.push_back({run - items.begin(), run_end - items.begin(), range.depth + 1});
            else if (run_end - run > 1)
                std::sort(run, run_end, [&](const Item& left, const Item& right) { return less(left.id, right.id, order); });
            run = run_end;
        }
    }
    ids.resize(items.size());
    std::transform(items.begin(), items.end(), ids.begin(), [](const Item& item) { return item.id; });
    return ids;
}

std::uint32_t RecordSet::chunk(int id, const SortKey& key, int depth) const
{
    std::uint32_t value = 0;
    if (key.field == StationField::QRG)
        value = static_cast<std::uint32_t>(qrg_bits(m_qrgs[static_cast<std::size_t>(id)]) >> (depth == 0 ? 32 : 0));
    else
        value = column(StationField::Station)->chunk(id, depth);
    return key.descending ? ~value : value;
}

// A frequency has two chunks; a key goes on while its last chunk was full.
bool RecordSet::goes_on(std::uint32_t prefix, const SortKey& key, int depth) const
{
    if (key.field == StationField::QRG)
        return depth == 0;
    const std::uint32_t value = key.descending ? ~prefix : prefix;
    return (value & 0xff) != 0;
}

bool RecordSet::sorted_by_rising_qrg() const
{
    return m_displaced.empty() && m_sorted_by && !m_sorted_by->empty() && m_sorted_by->front() == SortKey{StationField::QRG, false};
}

} // namespace zorvan
