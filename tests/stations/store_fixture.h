// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "other_program.h"
#include "station_printers.h"
#include "station_store.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace zorvan::testing {

inline StationRecord station(const QString& name, double khz, const QString& mode = QStringLiteral("2"),
                             const QString& bandwidth = QStringLiteral("6"))
{
    return {name, khz, mode, bandwidth};
}

inline QStringList names_in_order(const StationStore& store)
{
    QStringList names;
    for (int i = 0; i < store.size(); ++i)
        names << store.record_at(i).Station;
    return names;
}

inline QString current_name(const StationStore& store)
{
    return store.has_current() ? store.current()->Station : QStringLiteral("<none>");
}

// What the file holds now, as a fresh start of the console would read it.
inline std::vector<StationRecord> records_in(const QString& path)
{
    StationStore reader;
    EXPECT_TRUE(reader.open(path).ok);
    std::vector<StationRecord> records;
    for (int i = 0; i < reader.size(); ++i)
        records.push_back(reader.record_at(i));
    return records;
}

// Runs one statement on the file through a connection of its own, as another program
// would.
inline bool run_as_other_program(const QString& path, const QString& statement)
{
    return OtherProgram(path).exec(statement);
}

// A store over a fresh file in its own temporary folder.
struct StoreFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    StationStore store;

    void open_with(const std::vector<StationRecord>& records)
    {
        ASSERT_TRUE(store.open(path).ok);
        ASSERT_TRUE(store.append(records).ok);
        store.move_first();
    }
};

} // namespace zorvan::testing
