// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_fixture.h"
#include "fake_prompter.h"
#include "file_contents.h"
#include "other_program.h"
#include "station_file.h"
#include "station_section.h"
#include "station_store.h"
#include "stations/jet_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace zorvan {
namespace {

// The console over the simulated receiver (at 9450 kHz), started in a folder whose
// zorvan.mdb is an old station file in Jet format.
class JetStartTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QJsonArray rows{QJsonArray{"Küstenfunk", 4583.5, "4", "8"}, QJsonArray{"Radio Eins", 9450.25, "2", "6"},
                              QJsonArray{"Sender Süd", 11700.0, "5", "3"}};
        testing::write_jet(elsewhere.filePath("old.mdb"), testing::one_table(testing::station_columns(), rows));
        QFile::rename(elsewhere.filePath("old.mdb"), path);
        old_bytes = testing::read_file(path);
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    StoreStatus start(const QString& reader = QStringLiteral(ZORVAN_JET_READER))
    {
        const OpenedStationFile opened = open_station_file(store, {}, problems, &prompter, JetReader(reader));
        told = opened.told;
        section = make_section(store, prompter);
        return opened.status;
    }

    QStringList grid_names()
    {
        auto* grid = get<QTableView>("Tabelle");
        QStringList names;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, 0).data().toString();
        return names;
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Whether the console would spare the operator the store's own box about the file.
    bool told = false;
    QString path = dir.filePath("zorvan.mdb");
    QByteArray old_bytes;
    StationStore store;
    FakePrompter prompter;
    QStringList problems;
    std::unique_ptr<StationSection> section;

private:
    QString m_previous;
};

TEST_F(JetStartTest, YesCarriesTheStationsOverKeepsTheOldFileAndTheListFollowsThem)
{
    prompter.answer = true;
    ASSERT_TRUE(start().ok) << problems.join(u'\n').toStdString();

    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions[0],
              QStringLiteral("Datenbank|Die Stationsdatei \"zorvan.mdb\" ist eine alte im Jet-Format mit 3 Stationen.\n\n"
                             "Ihre Stationen in eine neue Stationsdatei übernehmen? Die alte Datei bleibt unverändert als "
                             "\"zorvan.jet.mdb\" erhalten."));
    EXPECT_EQ(prompter.defaults, std::vector{Prompter::Default::Yes});
    EXPECT_EQ(prompter.notes, QStringList{QStringLiteral("3 Stationen aus der alten Stationsdatei übernommen. Die alte Datei "
                                                         "bleibt unverändert als \"%1\" erhalten.")
                                              .arg(QDir::toNativeSeparators(dir.filePath("zorvan.jet.mdb")))});
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(entries(), (QStringList{"zorvan.jet.mdb", "zorvan.mdb"}));
    EXPECT_EQ(testing::read_file(dir.filePath("zorvan.jet.mdb")), old_bytes);

    testing::OtherProgram sql(path);
    QSqlQuery rows = sql.query(QStringLiteral("SELECT Station, QRG, M, B FROM zorvantab ORDER BY rowid"));
    QStringList seen;
    while (rows.next())
        seen << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString()}.join(u'|');
    EXPECT_EQ(seen, (QStringList{"Küstenfunk|4583.5|4|8", "Radio Eins|9450.25|2|6", "Sender Süd|11700|5|3"}));
    EXPECT_EQ(grid_names(), (QStringList{"Küstenfunk", "Radio Eins", "Sender Süd"}));

    ASSERT_TRUE(open_and_reach_level_phase());
    EXPECT_EQ(get<QLineEdit>("DB_Stationsname")->text(), "Radio Eins");
}

TEST_F(JetStartTest, NoChangesNothingAndTheStationSectionSaysWhyTheListIsEmpty)
{
    prompter.answer = false;
    EXPECT_FALSE(start().ok);
    // The store's own box says why the list stays empty and that the next start asks again.
    EXPECT_FALSE(told);

    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.notes.isEmpty());
    EXPECT_EQ(entries(), QStringList{"zorvan.mdb"});
    EXPECT_EQ(testing::read_file(path), old_bytes);
    EXPECT_TRUE(grid_names().isEmpty());
    EXPECT_TRUE(get<QGroupBox>("Frame11")->toolTip().contains(QStringLiteral("im Jet-Format und nicht übernommen")))
        << get<QGroupBox>("Frame11")->toolTip().toStdString();
    EXPECT_EQ(get<QLineEdit>("DB_Stationsname")->placeholderText(),
              QStringLiteral("Stationsdatei nicht geöffnet: altes Jet-Format"));

    section.reset();
    prompter.answer = true;
    EXPECT_TRUE(start().ok);
    EXPECT_EQ(prompter.questions.size(), 2);
    EXPECT_EQ(grid_names().size(), 3);
}

TEST_F(JetStartTest, AnOldFileThatCannotBeCarriedOverIsNamedWithoutAQuestion)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(start().ok);

    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_TRUE(problems.join(u'\n').contains(QStringLiteral("ist schreibgeschützt und wird nicht übernommen")))
        << problems.join(u'\n').toStdString();
    // The operator reads the cause in a box, not only the terminal.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains(QStringLiteral("ist schreibgeschützt"))) << prompter.errors[0].toStdString();
    EXPECT_EQ(entries(), QStringList{"zorvan.mdb"});
    EXPECT_EQ(testing::read_file(path), old_bytes);
}

// The operator decides knowing that the file is damaged and how much of it reads; a file
// that lost half its rows may be the wrong one to take, so No is the default.
TEST_F(JetStartTest, TheQuestionSaysTheFileIsDamagedAndHowManyRowsRead)
{
    constexpr int stations = 2000;
    testing::run_program(QStringLiteral("python3"), {QStringLiteral(ZORVAN_JET_WRITER), QStringLiteral("--stations"),
                                                     QString::number(stations), elsewhere.filePath("many.mdb")});
    QByteArray bytes = testing::read_file(elsewhere.filePath("many.mdb"));
    testing::lose_half_the_rows(bytes);
    testing::write_file(path, bytes);
    const JetStations readable = JetStationFile::read(path);
    ASSERT_TRUE(readable.ok()) << readable.error.toStdString();
    const int read = static_cast<int>(readable.stations.size());
    ASSERT_GT(read, 0);
    ASSERT_LT(read, stations);

    prompter.answer = false;
    EXPECT_FALSE(start().ok);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions[0],
              QStringLiteral("Datenbank|Die Stationsdatei \"zorvan.mdb\" ist eine alte im Jet-Format mit %1 Stationen. "
                             "Die alte Datei ist beschädigt: nur %1 von %2 Zeilen der Tabelle zorvantab sind lesbar.\n\n"
                             "Ihre Stationen in eine neue Stationsdatei übernehmen? Die alte Datei bleibt unverändert als "
                             "\"zorvan.jet.mdb\" erhalten.")
                  .arg(read)
                  .arg(stations));
    EXPECT_EQ(prompter.defaults, std::vector{Prompter::Default::No});
    EXPECT_EQ(testing::read_file(path), bytes);
}

// libmdb never finishes this file: the reading is stopped at its limit, the operator told
// in a box once, and later starts name the file without a box and without reading it,
// until it changes.
TEST_F(JetStartTest, AFileWhoseReadingNeverEndsIsNamedOnceAndLeftAsItIs)
{
    QByteArray bytes = testing::read_file(QStringLiteral(ZORVAN_TEST_DATA "/Northwind.mdb"));
    constexpr qint64 page_size = 4096;
    bytes.replace(148 * page_size, page_size, QByteArray(page_size, '\0'));
    testing::write_file(path, bytes);

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(start().ok);
    EXPECT_LT(std::chrono::milliseconds(clock.elapsed()), JetReader::clock_limit(bytes.size()) + std::chrono::seconds(5));
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].startsWith(QStringLiteral("Die alte Stationsdatei \"zorvan.mdb\" ist beschädigt oder nicht lesbar")))
        << prompter.errors[0].toStdString();
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_TRUE(told);
    EXPECT_EQ(testing::read_file(path), bytes);

    // A reader that is not there would be named if the file were read again.
    const QString no_reader = elsewhere.filePath("zorvan-jet-reader");
    section.reset();
    problems.clear();
    EXPECT_FALSE(start(no_reader).ok);
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(problems.contains(prompter.errors[0])) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(told);
    // Nothing tells the operator that a later start will ask about a file it cannot read.
    EXPECT_FALSE(problems.join(u'\n').contains(QStringLiteral("fragt"))) << problems.join(u'\n').toStdString();
    EXPECT_EQ(testing::read_file(path), bytes);

    testing::write_file(path, bytes + QByteArray(page_size, '\0'));
    section.reset();
    EXPECT_FALSE(start(no_reader).ok);
    ASSERT_EQ(prompter.errors.size(), 2);
    EXPECT_TRUE(prompter.errors[1].contains(QStringLiteral("das Leseprogramm"))) << prompter.errors[1].toStdString();
}

} // namespace
} // namespace zorvan
