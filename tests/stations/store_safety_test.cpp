#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace zorvan {
namespace {

using testing::current_name;
using testing::names_in_order;
using testing::station;
using testing::StoreFixture;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A second program's hold on the file, through a connection of its own.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherProgram() { QSqlDatabase::removeDatabase(name); }
    bool exec(const QString& statement)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        return query.exec(statement);
    }

private:
    const QString name = QStringLiteral("other_program");
};

using StoreSafetyTest = StoreFixture;

TEST_F(StoreSafetyTest, AFileThatIsNoDatabaseIsRefusedAndLeftAsItWas)
{
    const QByteArray kinds[] = {
        QByteArray("Station;QRG\nRadio;9450\n"),
        QByteArray("SQLite format 3\0", 16) + QByteArray(4000, 'x'),
    };
    for (const QByteArray& bytes : kinds) {
        SCOPED_TRACE(bytes.left(20).toStdString());
        write_file(path, bytes);
        const StoreStatus status = store.open(path);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.message.contains(QDir::toNativeSeparators(path))) << status.message.toStdString();
        EXPECT_TRUE(status.message.contains(QStringLiteral("keine Datenbank"))) << status.message.toStdString();
        EXPECT_FALSE(store.is_open());
        EXPECT_EQ(store.open_error(), status.message);
        store.add_new();
        EXPECT_EQ(store.size(), 0);
        EXPECT_EQ(contents(path), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"zorvan.mdb"});
    }
}

TEST_F(StoreSafetyTest, APathThatCannotHoldTheFileIsNamedWithItsReason)
{
    const StoreStatus in_missing_folder = store.open(dir.filePath(QStringLiteral("gone/zorvan.mdb")));
    EXPECT_FALSE(in_missing_folder.ok);
    EXPECT_TRUE(in_missing_folder.message.contains(QStringLiteral("Verzeichnis fehlt")));
    const StoreStatus a_folder = store.open(dir.path());
    EXPECT_FALSE(a_folder.ok);
    EXPECT_TRUE(a_folder.message.contains(QStringLiteral("ist ein Verzeichnis")));
}

TEST_F(StoreSafetyTest, AReadOnlyFileIsShownButRefusesChangesAndStaysUnchanged)
{
    open_with({station("A", 7000), station("B", 8000)});
    store.go_to_position(1);
    ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("elsewhere.mdb"))).ok);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = contents(path);

    const StoreStatus opened = store.open(path);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.message.contains(QStringLiteral("schreibgeschützt")));
    EXPECT_TRUE(store.is_read_only());
    EXPECT_EQ(names_in_order(store), QStringList({"A", "B"}));

    const StoreStatus updated = store.update(station("changed", 1));
    EXPECT_FALSE(updated.ok);
    EXPECT_TRUE(updated.message.contains(QDir::toNativeSeparators(path)));
    EXPECT_FALSE(store.delete_current().ok);
    store.add_new();
    EXPECT_EQ(names_in_order(store), QStringList({"A", "B"})) << "the record set still matches the file";
    EXPECT_EQ(contents(path), before);
}

TEST_F(StoreSafetyTest, AFileLockedByAnotherProgramIsReportedAndNothingIsLost)
{
    open_with({station("A", 7000)});
    OtherProgram other(path);

    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    const StoreStatus blocked = store.update(station("A2", 7001));
    EXPECT_FALSE(blocked.ok);
    EXPECT_TRUE(blocked.message.contains(QStringLiteral("gesperrt"))) << blocked.message.toStdString();
    EXPECT_EQ(store.current()->Station, "A") << "the record set keeps what the file holds";
    EXPECT_FALSE(store.delete_current().ok);
    ASSERT_TRUE(other.exec(QStringLiteral("ROLLBACK")));
    EXPECT_TRUE(store.update(station("A2", 7001)).ok) << "the store is usable once the lock is gone";

    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    StationStore second;
    const StoreStatus opened = second.open(path);
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.message.contains(QStringLiteral("gesperrt"))) << opened.message.toStdString();
    ASSERT_TRUE(other.exec(QStringLiteral("ROLLBACK")));
    ASSERT_TRUE(second.open(path).ok);
    EXPECT_EQ(current_name(second), "A2");
}

TEST_F(StoreSafetyTest, AWrittenChangeSurvivesTheProgramBeingKilledRightAfter)
{
    open_with({station("A", 7000), station("B", 8000)});
    EXPECT_EXIT(
        {
            StationStore writer;
            if (!writer.open(path).ok)
                std::_Exit(2);
            writer.go_to_position(1);
            if (!writer.update(station("B killed", 8000.25)).ok || !writer.delete_current().ok)
                std::_Exit(3);
            writer.add_new();
            if (!writer.update(station("new", 9000)).ok)
                std::_Exit(4);
            kill(getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    StationStore reopened;
    ASSERT_TRUE(reopened.open(path).ok);
    EXPECT_EQ(names_in_order(reopened), QStringList({"A", "new"}));
}

} // namespace
} // namespace zorvan
