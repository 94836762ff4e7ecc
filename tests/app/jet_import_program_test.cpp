// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_contents.h"
#include "stations/jet_fixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {
namespace {

struct Outcome {
    int exit_code = -1;
    QString out;
    QString err;
};

// The built console run from a shell in a folder of its own, with no display.
Outcome run_console(const QString& folder, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(folder).filePath(QStringLiteral("data")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ZORVAN_CONSOLE_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

QJsonObject old_stations()
{
    const QJsonArray rows{QJsonArray{"Küstenfunk", 4583.5, "4", "8"}, QJsonArray{"Radio Eins", 9450.25, "2", "6"}};
    return testing::one_table(testing::station_columns(), rows);
}

TEST(JetImportProgram, ImportAppendsAnOldFilesStationsAndNamesWhatItCannotRead)
{
    QTemporaryDir work;
    QTemporaryDir elsewhere;
    const QString old = testing::write_jet(elsewhere.filePath(QStringLiteral("alt.mdb")), old_stations());

    const Outcome imported = run_console(work.path(), {QStringLiteral("--import"), old});
    EXPECT_EQ(imported.exit_code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("2 Stationen hinzugefügt, 0 schon vorhanden"))) << imported.out.toStdString();
    const Outcome again = run_console(work.path(), {QStringLiteral("--import"), old, QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_TRUE(again.out.contains(QStringLiteral("0 Stationen hinzugefügt, 2 schon vorhanden"))) << again.out.toStdString();

    const Outcome no_table = run_console(work.path(), {QStringLiteral("--import"), QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb")});
    EXPECT_NE(no_table.exit_code, 0);
    EXPECT_TRUE(no_table.err.contains(QStringLiteral("enthält keine Tabelle zorvantab."))) << no_table.err.toStdString();
    EXPECT_FALSE(no_table.err.contains(QStringLiteral("--format"))) << no_table.err.toStdString();
}

TEST(JetImportProgram, AnOldStationFileInTheFolderIsLeftAloneWithoutAWindow)
{
    QTemporaryDir work;
    const QString station_file = testing::write_jet(QDir(work.path()).filePath(QStringLiteral("zorvan.mdb")), old_stations());
    const QByteArray bytes = testing::read_file(station_file);
    testing::write_file(QDir(work.path()).filePath(QStringLiteral("liste.csv")), "Station;QRG;M;B\nRadio Zwei;7100;2;6\n");

    const Outcome refused = run_console(work.path(), {QStringLiteral("--import"), QStringLiteral("liste.csv")});
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("im Jet-Format und nicht übernommen"))) << refused.err.toStdString();
    EXPECT_EQ(testing::read_file(station_file), bytes);
    EXPECT_FALSE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("zorvan.jet.mdb"))));
}

} // namespace
} // namespace zorvan
