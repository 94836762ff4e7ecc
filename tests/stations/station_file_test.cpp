// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_disk.h"
#include "store_fixture.h"

#include "station_import.h"

#include <QDir>
#include <QFile>

namespace zorvan {
namespace {

using testing::FullDisk;
using testing::names_in_order;
using testing::station;
using testing::StoreFixture;

using StationFileTest = StoreFixture;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// SQLite writes its journal beside the file: in a folder that takes no new files every
// write would fail, so the store opens the file for reading, as for a read-only file.
TEST_F(StationFileTest, AWritableFileInAReadOnlyFolderOpensReadOnlyWithANotice)
{
    open_with({station("A", 7000), station("B", 8000)});
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("elsewhere.mdb"))).ok);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("elsewhere.mdb"))));
    const auto folder_permissions = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QByteArray before = contents(path);

    const StoreStatus opened = store.open(path);
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.message.contains(QStringLiteral("schreibgeschützt"))) << opened.message.toStdString();
    EXPECT_TRUE(store.is_read_only());
    EXPECT_EQ(names_in_order(store), QStringList({"A", "B"}));
    EXPECT_FALSE(store.update(station("changed", 1)).ok);
    store.add_new();
    EXPECT_EQ(store.size(), 2);

    ASSERT_TRUE(QFile::setPermissions(dir.path(), folder_permissions));
    EXPECT_TRUE(contents(path) == before) << "the file is unchanged";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(u' '), "zorvan.mdb");
}

// A first start that cannot write the new file leaves none, so the next start begins
// afresh (with the example list, when one is given) instead of finding an empty file.
TEST_F(StationFileTest, ANewFileThatCannotBeWrittenWholeIsNotLeftBehind)
{
    const QString list = dir.filePath(QStringLiteral("list.csv"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Radio Eins;9450;2;6\n");
    }
    {
        const FullDisk full;
        EXPECT_FALSE(create_station_file_from_csv(list, path).ok);
        const StoreStatus opened = store.open(path);
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(opened.message.contains(QDir::toNativeSeparators(path))) << opened.message.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(u' '), "list.csv");

    ASSERT_TRUE(create_station_file_from_csv(list, path).ok);
    ASSERT_TRUE(store.open(path).ok);
    EXPECT_EQ(names_in_order(store), QStringList{"Radio Eins"});
}

} // namespace
} // namespace zorvan
