#pragma once

#include "primary_keys.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvan {

// One text field of every record while a sort by it runs, packed into one buffer. With
// primary keys (names) each record has its compact key, and its text only where the key
// cannot settle the order alone; without (mode, bandwidth) every record keeps its text.
class SortColumn {
public:
    using Kind = PrimaryKeys::Kind;

    SortColumn(std::size_t records, const PrimaryKeys* keys);

    void set(int id, QByteArrayView utf8);
    Kind kind(int id) const { return static_cast<Kind>(entry(id).kind); }
    std::string_view key(int id) const;
    // Only a record that is not Exact keeps its text.
    QString text(int id) const;
    bool any_slow() const { return m_slow > 0; }
    // Four bytes of the key from 4 * depth on, zeros past its end, the first the highest.
    std::uint32_t chunk(int id, int depth) const;

private:
    struct Entry {
        std::uint32_t start = 0;
        std::uint16_t key_size = 0;
        std::uint8_t kind = static_cast<std::uint8_t>(Kind::Exact);
    };

    const Entry& entry(int id) const { return m_entries[static_cast<std::size_t>(id)]; }
    void keep_text(QByteArrayView utf8);

    const PrimaryKeys* m_keys;
    std::vector<Entry> m_entries;
    // Each record's key, then for a kept text its size (four bytes) and the text.
    std::string m_bytes;
    int m_slow = 0;
};

} // namespace zorvan
