// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet_fixture.h"
#include "station_exchange.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

using testing::column;
using testing::names_in_order;
using testing::one_table;
using testing::station;
using testing::write_jet;

class JetImportTest : public testing::StoreFixture {
protected:
    // Radio Eins is in the station file already; Sender Zwei has no frequency.
    QString write_old()
    {
        const QJsonArray columns{column("Station", "text", {{"size", 50}}), column("QRG", "text", {{"size", 20}}),
                                 column("M", "byte"), column("B", "byte"), column("Bemerkung", "memo")};
        const QJsonArray rows{QJsonArray{"Radio Eins", "9450", 2, 6, "schon da"}, QJsonArray{"Sender Zwei", "?", 2, 6, QJsonValue()},
                              QJsonArray{"Küstenfunk", "4583,5", 4, 8, QJsonValue()}};
        return write_jet(dir.filePath(QStringLiteral("old.mdb")), one_table(columns, rows));
    }

    const JetReader reader{QStringLiteral(ZORVAN_JET_READER)};
};

// Loads one station into the store, then reads the written file and imports it twice: once
// refused, once allowed.
TEST_F(JetImportTest, AnOldFileIsImportedAsAListWithItsRowsAsLines)
{
    open_with({station("Radio Eins", 9450)});
    // The read must end without an error before the import is tried, or the import checks below
    // would say nothing about the file.
    const ListReading reading = read_station_list(write_old(), ListFormat::Csv, reader);
    ASSERT_TRUE(reading.error.isEmpty()) << reading.error.toStdString();

    // With false as the third argument the import is refused and the store keeps only its one
    // station; the same reading imported with true then goes through.
    const ImportResult refused = import_station_list(store, reading, false);
    EXPECT_FALSE(refused.status.ok);
    EXPECT_EQ(names_in_order(store), QStringList{"Radio Eins"});

    const ImportResult result = import_station_list(store, reading, true);
    ASSERT_TRUE(result.status.ok) << result.status.message.toStdString();
    EXPECT_EQ(names_in_order(store), (QStringList{"Radio Eins", "Küstenfunk"}));
    // The added station is the store's second record; its M and B bytes 4 and 8 come back as the
    // texts "4" and "8", and "4583,5" as 4583.5.
    EXPECT_EQ(store.record_at(1), station("Küstenfunk", 4583.5, "4", "8"));
    EXPECT_EQ(result.summary(), QStringLiteral("1 Station hinzugefügt, 1 schon vorhanden, 1 Zeile abgelehnt.\n"
                                               "Schon vorhanden (übersprungen): Zeile 1\n"
                                               "Zeile 2: QRG \"?\" ist keine Frequenz (Sender Zwei)\n"
                                               "Nicht übernommen, die Spalten: \"Bemerkung\"."));
}

TEST_F(JetImportTest, AnOldFileThatCannotBeReadImportsNothingAndSaysWhy)
{
    open_with({station("Radio Eins", 9450)});
    // The file is a real Jet database without a zorvantab table, and no format is given. The
    // import must fail, its summary must carry the reading's message, and the store must keep its
    // station.
    const ListReading reading = read_station_list(QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb"), std::nullopt, reader);
    const ImportResult result = import_station_list(store, reading, true);
    EXPECT_FALSE(result.status.ok);
    EXPECT_TRUE(result.summary().contains(QStringLiteral("DateTestDatabase.mdb\" enthält keine Tabelle zorvantab")))
        << result.summary().toStdString();
    EXPECT_EQ(names_in_order(store), QStringList{"Radio Eins"});
}

} // namespace
} // namespace zorvan
