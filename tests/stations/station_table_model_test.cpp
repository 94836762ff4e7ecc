#include "station_table_model.h"
#include "store_fixture.h"

#include <QAbstractItemModelTester>

namespace zorvan {
namespace {

using testing::station;
using testing::StoreFixture;

using StationTableModelTest = StoreFixture;

QString cell(const QAbstractItemModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

TEST_F(StationTableModelTest, ShowsTheFourColumnsWithTheFrequencyInGermanStyle)
{
    open_with({station("Radio A", 9450), {"Utility", 4583.5, "4", "8"}, {"", std::nullopt, "", ""}});
    StationTableModel model(store);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    const QStringList titles{"Station", "QRG", "M", "B"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), titles[column]);
    EXPECT_EQ(QStringList({cell(model, 1, 0), cell(model, 1, 1), cell(model, 1, 2), cell(model, 1, 3)}),
              QStringList({"Utility", "4583,50", "4", "8"}));
    EXPECT_EQ(cell(model, 0, 1), "9450,00");
    EXPECT_EQ(cell(model, 2, 1), "") << "a record without a frequency shows none";

    const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter};
    for (int column = 0; column < 4; ++column) {
        const auto alignment = Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, expected[column]) << column;
        EXPECT_FALSE(model.flags(model.index(0, column)) & Qt::ItemIsEditable);
    }
}

TEST_F(StationTableModelTest, FollowsEveryChangeOfTheRecordSet)
{
    open_with({station("C", 7000), station("A", 9000), station("B", 8000)});
    StationTableModel model(store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    store.add_new();
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_TRUE(store.update(station("D", 6000)).ok);
    EXPECT_EQ(cell(model, 3, 0), "D");
    ASSERT_TRUE(store.sort(QStringLiteral("QRG DESC")));
    EXPECT_EQ(cell(model, 0, 0), "A");
    store.add_new();
    store.move_first();
    EXPECT_EQ(model.rowCount(), 4) << "an unwritten new record left behind leaves the grid";
    ASSERT_TRUE(store.delete_current().ok);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 0), "B");
    ASSERT_TRUE(store.append({station("E", 5000), station("F", 4000)}).ok);
    EXPECT_EQ(cell(model, 4, 0), "F");
}

} // namespace
} // namespace zorvan
