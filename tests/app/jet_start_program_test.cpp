// SPDX-License-Identifier: GPL-3.0-or-later
// The built console started in a folder holding an old station file in Jet format, on an X
// server of its own, its boxes answered with the keyboard as an operator would.
#include "file_contents.h"
#include "x_screen.h"
#include "other_program.h"
#include "stations/jet_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zorvan {
namespace {


// The boxes of the station file all carry this title.
const QString box_title = QStringLiteral("Datenbank");

using testing::patience;
using testing::waiting_ms;

class JetStartProgramTest : public testing::ScreenTest {
protected:
    // The old file is first written in a second folder and then moved in by rename. old_bytes
    // keeps its contents, so later checks can show it was left unchanged.
    void write_old_file(const QJsonArray& rows)
    {
        testing::write_jet(elsewhere.filePath("old.mdb"), testing::one_table(testing::station_columns(), rows));
        move_in_old_file();
    }
    void move_in_old_file()
    {
        ASSERT_TRUE(QFile::rename(elsewhere.filePath("old.mdb"), path));
        old_bytes = testing::read_file(path);
    }

    // Starts the console over the simulated receiver in the folder and waits for its
    // first box.
    QString start(const QString& shell_before = {})
    {
        // The working folder is the test folder, so the console finds zorvan.mdb there.
        console.setProcessEnvironment(environment(elsewhere.path()));
        console.setWorkingDirectory(dir.path());
        // When shell commands are given, sh runs them first and then replaces itself with the
        // console by exec. "$0" is the console's path, passed as the argument after the script.
        // This way the console inherits the shell's limits, and terminate() reaches the console
        // itself.
        if (shell_before.isEmpty())
            console.start(QStringLiteral(ZORVAN_CONSOLE_PATH), {QStringLiteral("--simulator")});
        else
            console.start(QStringLiteral("sh"), {QStringLiteral("-c"), shell_before + QStringLiteral("; exec \"$0\" --simulator"),
                                                 QStringLiteral(ZORVAN_CONSOLE_PATH)});
        EXPECT_TRUE(console.waitForStarted());
        // The first box titled with box_title is the one that is returned.
        return screen->box(box_title);
    }

    // Ends the console (it has no menu entry to quit by keyboard) and gives what it wrote
    // on stderr.
    QString stop()
    {
        // terminate() ends the console, since there is no menu entry to quit it by keyboard.
        console.terminate();
        EXPECT_TRUE(console.waitForFinished(waiting_ms(patience)));
        return QString::fromLocal8Bit(console.readAllStandardError());
    }

    // QDir lists by name by default, so the expected lists below are written in name order.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files); }

    // The new file is read by a second connection. Each row is joined with "|" in rowid order, so
    // a frequency of 11700.0 reads as "11700".
    QStringList rows_in_new_file()
    {
        testing::OtherProgram sql(path);
        QSqlQuery rows = sql.query(QStringLiteral("SELECT Station, QRG, M, B FROM zorvantab ORDER BY rowid"));
        QStringList seen;
        while (rows.next())
            seen << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                rows.value(3).toString()}
                        .join(u'|');
        return seen;
    }

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // path is the station file the console opens, and kept is where the old Jet file must be kept
    // after a carry-over.
    QString path = dir.filePath("zorvan.mdb");
    QString kept = dir.filePath("zorvan.jet.mdb");
    QByteArray old_bytes;
    QProcess console;
};

TEST_F(JetStartProgramTest, YesTakesTheStationsOverInTheirOrderAndKeepsTheOldFile)
{
    write_old_file({QJsonArray{"Sender Süd", 11700.0, "5", "3"}, QJsonArray{"Küstenfunk", 4583.5, "4", "8"},
                    QJsonArray{"Радио Москва", 9450.25, "2", "6"}});

    const QString question = start();
    ASSERT_FALSE(question.isEmpty()) << "no question";
    // Return answers yes to the question. The summary is the next box with the same title after
    // the question.
    screen->press(question, QStringLiteral("Return"));
    const QString summary = screen->box(box_title, question);
    ASSERT_FALSE(summary.isEmpty()) << "no summary";
    screen->press(summary, QStringLiteral("Return"));
    const QString err = stop();

    EXPECT_TRUE(err.contains(QStringLiteral("3 Stationen aus der alten Stationsdatei übernommen. Die alte Datei bleibt "
                                            "unverändert als \"%1\" erhalten.")
                                 .arg(QDir::toNativeSeparators(kept))))
        << err.toStdString();
    // Afterwards the folder holds only the new file and the kept old one. The kept file has the
    // old bytes, and the stations keep their order, including a name in Cyrillic.
    EXPECT_EQ(entries(), (QStringList{"zorvan.jet.mdb", "zorvan.mdb"}));
    EXPECT_EQ(testing::read_file(kept), old_bytes);
    EXPECT_EQ(rows_in_new_file(),
              (QStringList{"Sender Süd|11700|5|3", "Küstenfunk|4583.5|4|8", "Радио Москва|9450.25|2|6"}));
}

TEST_F(JetStartProgramTest, NoLeavesTheFolderAsItWasAndTheNextStartAsksAgain)
{
    write_old_file(testing::one_row({"Küstenfunk", 4583.5, "4", "8"}));

    // The same start is run twice, to show that declining changes nothing that would stop the
    // question from being asked again.
    for (int start_number = 1; start_number <= 2; ++start_number) {
        SCOPED_TRACE(start_number);
        const QString question = start();
        ASSERT_FALSE(question.isEmpty()) << "no question";
        // Escape declines the carry-over.
        screen->press(question, QStringLiteral("Escape"));
        // The station section says why its list is empty.
        const QString refusal = screen->box(box_title, question);
        ASSERT_FALSE(refusal.isEmpty()) << "no word on the empty list";
        screen->press(refusal, QStringLiteral("Return"));
        const QString err = stop();

        EXPECT_TRUE(err.contains(QStringLiteral("im Jet-Format und nicht übernommen"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("übernommen. Die alte Datei"))) << err.toStdString();
        // After declining, no copy is made and the old file keeps its bytes.
        EXPECT_EQ(entries(), QStringList{"zorvan.mdb"});
        EXPECT_EQ(testing::read_file(path), old_bytes);
    }
}

TEST_F(JetStartProgramTest, AFullDiskSaysWhyAndLeavesTheOldFileAndTheNextStartAsksAgain)
{
    // 3000 stations make a file too large to carry over within the limit set below.
    testing::run_program(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), QStringLiteral("--stations"),
                                                     QStringLiteral("3000"), elsewhere.filePath("old.mdb")});
    move_in_old_file();

    // No file of the console grows past 32 KiB, and a write beyond fails as on a full disk.
    const QString question = start(QStringLiteral("trap '' XFSZ; ulimit -f 64"));
    ASSERT_FALSE(question.isEmpty()) << "no question";
    screen->press(question, QStringLiteral("Return"));
    // First comes a box that gives the cause of the failure. After it comes the box that says why
    // the station list is empty.
    const QString cause = screen->box(box_title, question);
    ASSERT_FALSE(cause.isEmpty()) << "no word on the failure";
    screen->press(cause, QStringLiteral("Return"));
    const QString refusal = screen->box(box_title, cause);
    ASSERT_FALSE(refusal.isEmpty()) << "no word on the empty list";
    screen->press(refusal, QStringLiteral("Return"));
    const QString err = stop();

    EXPECT_TRUE(err.contains(QStringLiteral("ist nicht übernommen und bleibt, wie sie ist"))) << err.toStdString();
    // The failed carry-over leaves no other file behind, and the old file is unchanged.
    EXPECT_EQ(entries(), QStringList{"zorvan.mdb"});
    EXPECT_EQ(testing::read_file(path), old_bytes);

    const QString asked_again = start();
    ASSERT_FALSE(asked_again.isEmpty()) << "no question at the next start";
    screen->press(asked_again, QStringLiteral("Escape"));
    stop();
}

TEST_F(JetStartProgramTest, AKillInTheMiddleLeavesTheOldFileAndTheNextStartAsksAgain)
{
    // 100,000 stations make the carry-over long enough to be stopped partway through.
    constexpr int stations = 100'000;
    testing::run_program(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), QStringLiteral("--stations"),
                                                     QString::number(stations), elsewhere.filePath("old.mdb")});
    move_in_old_file();

    const QString question = start();
    ASSERT_FALSE(question.isEmpty()) << "no question";
    screen->press(question, QStringLiteral("Return"));
    const QString part = path + QStringLiteral(".part");
    // The loop polls every millisecond until the carry-over has begun its ".part" file, or until
    // the console has ended. Only then is the console killed.
    while (!QFileInfo::exists(part) && !console.waitForFinished(1)) {
    }
    console.kill();
    console.waitForFinished();

    // The kill leaves the station file with its old bytes.
    EXPECT_EQ(testing::read_file(path), old_bytes);

    const QString asked_again = start();
    ASSERT_FALSE(asked_again.isEmpty()) << "no question at the next start";
    // What the killed carry-over had begun is gone before the operator answers.
    const QStringList half_built = entries().filter(QStringLiteral(".part"));
    EXPECT_TRUE(half_built.isEmpty()) << half_built.join(u' ').toStdString();
    screen->press(asked_again, QStringLiteral("Return"));
    const QString summary = screen->box(box_title, asked_again);
    ASSERT_FALSE(summary.isEmpty()) << "no summary";
    screen->press(summary, QStringLiteral("Return"));
    stop();

    // The second carry-over completes. It keeps the old file and moves every one of the 100,000
    // rows.
    EXPECT_EQ(entries(), (QStringList{"zorvan.jet.mdb", "zorvan.mdb"}));
    EXPECT_EQ(testing::read_file(kept), old_bytes);
    EXPECT_EQ(rows_in_new_file().size(), stations);
}

} // namespace
} // namespace zorvan
