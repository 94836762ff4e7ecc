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
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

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

    StoreStatus start()
    {
        const StoreStatus opened = open_station_file(store, {}, problems, &prompter);
        section = make_section(store, prompter);
        return opened;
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

} // namespace
} // namespace zorvan
