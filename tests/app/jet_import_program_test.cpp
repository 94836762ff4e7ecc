// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_contents.h"
#include "jet_reader.h"
#include "stations/jet_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace zorvan {
namespace {

// exit_code stays -1 when the process did not end normally, for example when it crashed or was
// killed.
struct Outcome {
    int exit_code = -1;
    QString out;
    QString err;
};

// The built console run from a shell in a folder of its own, with no display.
Outcome run_console(const QString& folder, const QStringList& arguments)
{
    // The display variables are removed so the console runs without any display. XDG_DATA_HOME
    // points into the folder, so files the console keeps there land inside the test's own folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(folder).filePath(QStringLiteral("data")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(ZORVAN_CONSOLE_PATH), arguments);
    // If the process has not finished after 60 seconds, this check fails.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

QJsonObject old_stations()
{
    // Two stations in the old table's layout, each with a name, a frequency and two text columns.
    const QJsonArray rows{QJsonArray{"Küstenfunk", 4583.5, "4", "8"}, QJsonArray{"Radio Eins", 9450.25, "2", "6"}};
    return testing::one_table(testing::station_columns(), rows);
}

TEST(JetImportProgram, ImportAppendsAnOldFilesStationsAndNamesWhatItCannotRead)
{
    QTemporaryDir work;
    QTemporaryDir elsewhere;
    const QString old = testing::write_jet(elsewhere.filePath(QStringLiteral("alt.mdb")), old_stations());

    // The first import adds both stations. The second import finds both already present, even
    // though it names --format csv for a .mdb file.
    const Outcome imported = run_console(work.path(), {QStringLiteral("--import"), old});
    EXPECT_EQ(imported.exit_code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("2 Stationen hinzugefügt, 0 schon vorhanden"))) << imported.out.toStdString();
    const Outcome again = run_console(work.path(), {QStringLiteral("--import"), old, QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_TRUE(again.out.contains(QStringLiteral("0 Stationen hinzugefügt, 2 schon vorhanden"))) << again.out.toStdString();

    // A Jet file without the table zorvantab is refused with a message that names the table. The
    // message does not suggest --format.
    const Outcome no_table = run_console(work.path(), {QStringLiteral("--import"), QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb")});
    EXPECT_NE(no_table.exit_code, 0);
    EXPECT_TRUE(no_table.err.contains(QStringLiteral("enthält keine Tabelle zorvantab."))) << no_table.err.toStdString();
    EXPECT_FALSE(no_table.err.contains(QStringLiteral("--format"))) << no_table.err.toStdString();
}

TEST(JetImportProgram, AFileWhoseReadingNeverEndsIsNamedWithinTheBoundAndNothingIsWritten)
{
    QTemporaryDir work;
    QTemporaryDir elsewhere;
    QByteArray bytes = testing::read_file(QStringLiteral(ZORVAN_TEST_DATA "/Northwind.mdb"));
    constexpr qint64 page_size = 4096;
    // One whole page of 4096 bytes, starting 148 pages into the file, is overwritten with zeros.
    // The test's name says this makes reading the file never end.
    bytes.replace(148 * page_size, page_size, QByteArray(page_size, '\0'));
    const QString old = testing::write_file(elsewhere.filePath(QStringLiteral("alt.mdb")), bytes);

    QElapsedTimer clock;
    clock.start();
    const Outcome imported = run_console(work.path(), {QStringLiteral("--import"), old});
    // The run must end within the reader's own time limit for a file of this size, plus five
    // seconds.
    EXPECT_LT(std::chrono::milliseconds(clock.elapsed()), JetReader::clock_limit(bytes.size()) + std::chrono::seconds(5));
    EXPECT_EQ(imported.exit_code, 1);
    // The message names the old file with the platform's separators, and the whole error output
    // stays under 1000 characters.
    EXPECT_TRUE(imported.err.contains(QStringLiteral("Die alte Stationsdatei \"%1\" ist beschädigt oder nicht lesbar")
                                          .arg(QDir::toNativeSeparators(old))))
        << imported.err.toStdString();
    EXPECT_LT(imported.err.size(), 1000);
    // Nothing is written into the work folder, and the old file keeps its bytes exactly.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(testing::read_file(old), bytes);
}

// As a list with bad lines: a file with rows that cannot be read imports nothing unless told.
TEST(JetImportProgram, AFileWithRowsThatCannotBeReadImportsOnlyWithImportPartial)
{
    QTemporaryDir work;
    QTemporaryDir elsewhere;
    const QString whole = elsewhere.filePath(QStringLiteral("ganz.mdb"));
    // The external writer script builds a Jet file with 2000 stations. Half of its rows are then
    // lost, and the result is saved under a second name.
    testing::run_program(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), QStringLiteral("--stations"),
                                                     QStringLiteral("2000"), whole});
    QByteArray bytes = testing::read_file(whole);
    testing::lose_half_the_rows(bytes);
    const QString cut = testing::write_file(elsewhere.filePath(QStringLiteral("beschaedigt.mdb")), bytes);

    const Outcome refused = run_console(work.path(), {QStringLiteral("--import"), cut});
    EXPECT_EQ(refused.exit_code, 1);
    // Without --import-partial, the refusal counts the readable rows out of 2000 and names
    // --import-partial on the next line. The count captured here must lie strictly between 0 and
    // 2000.
    const QRegularExpression counted(QStringLiteral("Nichts importiert. Die alte Datei ist beschädigt: nur (\\d+) von 2000 "
                                                    "Zeilen der Tabelle zorvantab sind lesbar.\n--import-partial"));
    const QRegularExpressionMatch match = counted.match(refused.err);
    ASSERT_TRUE(match.hasMatch()) << refused.err.toStdString();
    const int readable = match.captured(1).toInt();
    EXPECT_GT(readable, 0);
    EXPECT_LT(readable, 2000);

    // With --import-partial, exactly that count of stations is added.
    const Outcome partial = run_console(work.path(), {QStringLiteral("--import"), cut, QStringLiteral("--import-partial")});
    EXPECT_EQ(partial.exit_code, 0) << partial.err.toStdString();
    EXPECT_TRUE(partial.out.contains(QStringLiteral("%1 Stationen hinzugefügt").arg(readable))) << partial.out.toStdString();
}

TEST(JetImportProgram, AnOldStationFileInTheFolderIsLeftAloneWithoutAWindow)
{
    QTemporaryDir work;
    // The station file in the folder itself is in Jet format, and a CSV list is offered for
    // import.
    const QString station_file = testing::write_jet(QDir(work.path()).filePath(QStringLiteral("zorvan.mdb")), old_stations());
    const QByteArray bytes = testing::read_file(station_file);
    testing::write_file(QDir(work.path()).filePath(QStringLiteral("liste.csv")), "Station;QRG;M;B\nRadio Zwei;7100;2;6\n");

    const Outcome refused = run_console(work.path(), {QStringLiteral("--import"), QStringLiteral("liste.csv")});
    // Without a window, the old file is not carried over: the import fails and the station file
    // keeps its bytes. No copy of the old file is made.
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("im Jet-Format und nicht übernommen"))) << refused.err.toStdString();
    EXPECT_EQ(testing::read_file(station_file), bytes);
    EXPECT_FALSE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("zorvan.jet.mdb"))));
}

} // namespace
} // namespace zorvan
