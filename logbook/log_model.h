// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"
#include "log_filter.h"

#include <QAbstractTableModel>

#include <vector>

namespace zorvan {

// The log's entries as its list shows them: held in memory as read from the file, newest
// first until the operator sorts by another column, narrowed by the search text. Rows
// are the entries shown; cells are read-only.
class LogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Begin, End, Khz, Station, Sinpo, Peak, Language, Target, Remark, ColumnCount };

    explicit LogModel(QObject* parent = nullptr);

    // Every entry of the log; the order and the search stay.
    void set_entries(std::vector<LogEntry> entries);
    // Takes a written entry in, in place of the one with its identity or as a new one.
    void put(const LogEntry& entry);
    void erase(qint64 id);
    void set_filter(const QString& typed);

    // nullptr past the rows shown.
    const LogEntry* entry_at(int row) const;
    // -1 when the entry is not shown (or not in the log).
    int row_of(qint64 id) const;
    int total() const { return static_cast<int>(m_entries.size()); }
    // "12 von 40 Einträgen".
    QString count_text() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // Orders every entry by the sort column, then narrows to the search.
    void arrange();
    void narrow();

    std::vector<LogEntry> m_entries;
    // Indices into m_entries: all of them in the sort order, and those the search shows.
    std::vector<int> m_order;
    std::vector<int> m_rows;
    LogFilter m_filter;
    int m_sort_column = Date;
    Qt::SortOrder m_sort_order = Qt::DescendingOrder;
};

} // namespace zorvan
