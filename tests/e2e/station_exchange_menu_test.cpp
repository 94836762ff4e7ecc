// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_fixture.h"
#include "fake_file_chooser.h"
#include "fake_prompter.h"
#include "file_contents.h"
#include "station_exchange_menu.h"
#include "station_section.h"
#include "station_store.h"
#include "stations/jet_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zorvan {
namespace {

using testing::FakeFileChooser;

// The window with its database section over a station file holding one station, and the
// grid's exchange menu.
class StationExchangeMenuTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        {
            // The writer lives only in this scope, so the file is closed again before the
            // fixture's own store opens it.
            StationStore writer;
            ASSERT_TRUE(writer.open(path).ok);
            // The single station every test starts with, so the grid shows one row before any
            // import.
            ASSERT_TRUE(writer.append({{QStringLiteral("Weltfunk Berlin"), 9450.0, QStringLiteral("2"), QStringLiteral("6")}}).ok);
        }
        ASSERT_TRUE(store.open(path).ok);
        // The section is built after the store is open, over the window's own grid.
        section = make_section(store, prompter);
        // The window's station grid is looked up by object name; the menu adds its actions to it.
        grid = window.findChild<QTableView*>(QStringLiteral("Tabelle"));
        ASSERT_NE(grid, nullptr);
        // The Jet reader path comes from the build, and the menu shares the store, the fake
        // prompter and the fake chooser with the tests.
        menu = std::make_unique<StationExchangeMenu>(*grid, store, prompter, files, JetReader(QStringLiteral(ZORVAN_JET_READER)));
    }

    // Runs before the fixture's members and base are destroyed, so the menu and then the section
    // go while the window is still there.
    void TearDown() override
    {
        menu.reset();
        section.reset();
    }

    // Matches the visible text exactly and returns null when no action has that text.
    QAction* action(const QString& text) const
    {
        for (QAction* each : grid->actions()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    }

    // A failed assertion here returns only from this helper; the calling test goes on and reports
    // the failure.
    void trigger(const QString& text)
    {
        QAction* chosen = action(text);
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        chosen->trigger();
    }

    // Every call writes to the same "liste.csv" in the temporary folder, replacing what the last
    // call wrote.
    QString write_list(const QByteArray& bytes)
    {
        return testing::write_file(dir.filePath(QStringLiteral("liste.csv")), bytes);
    }

    QTemporaryDir dir;
    // Initialised from `dir`, which is declared just above and so already exists.
    QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    StationStore store;
    FakePrompter prompter;
    FakeFileChooser files;
    std::unique_ptr<StationSection> section;
    std::unique_ptr<StationExchangeMenu> menu;
    QTableView* grid = nullptr;
};

TEST_F(StationExchangeMenuTest, TheGridShowsItsActionsAsItsRightClickMenu)
{
    // With this policy the grid's right-click menu is its own list of actions, in the order they
    // were added.
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (QAction* each : grid->actions())
        texts << each->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Importieren …"), QStringLiteral("Exportieren …")}));
}

TEST_F(StationExchangeMenuTest, ABadLineAsksWithNoAsTheDefaultAndNoImportsNothing)
{
    files.chosen = write_list("Station;QRG;M;B\nRadio Eins;6155;2;6\nRadio Zwei;neun;2;6\nWeltfunk Berlin;9450;2;6\n");
    // The first attempt answers No to the question about the bad line.
    prompter.answer = false;
    trigger(QStringLiteral("Importieren …"));
    ASSERT_EQ(prompter.questions.size(), 1);
    // The question offers No as its default button.
    EXPECT_EQ(prompter.defaults, std::vector<Prompter::Default>{Prompter::Default::No});
    EXPECT_TRUE(prompter.questions.first().contains(QStringLiteral("Zeile 3: Frequenz „neun“")))
        << prompter.questions.first().toStdString();
    // After No the grid still shows only the starting station.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(prompter.notes, QStringList{QStringLiteral("Nichts importiert.")});

    // With Yes the good line is imported, the bad one is rejected and the duplicate is counted as
    // already present.
    prompter.answer = true;
    trigger(QStringLiteral("Importieren …"));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The new station shows as row 1, after the one the file held.
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("Radio Eins"));
    ASSERT_EQ(prompter.notes.size(), 2);
    EXPECT_TRUE(prompter.notes.last().startsWith(QStringLiteral("1 Station hinzugefügt, 1 schon vorhanden, 1 Zeile abgelehnt.")))
        << prompter.notes.last().toStdString();
    EXPECT_TRUE(prompter.errors.isEmpty());
}

// The desktop's own boxes, not the fake, answered where they would go up: the question
// about a partly wrong list carries the question mark, not the stop sign of the delete
// question.
TEST_F(StationExchangeMenuTest, ThePartialImportQuestionShowsTheQuestionIcon)
{
    // Removes the menu that uses the fake prompter, so only `real_menu` answers the import action
    // triggered below.
    menu.reset();
    std::vector<QMessageBox::Icon> shown;
    // No to the question, OK to the note after it.
    MessageBoxPrompter boxes(&window, [&](QMessageBox& box) {
        shown.push_back(box.icon());
        QAbstractButton* no = box.button(QMessageBox::No);
        (no ? no : box.button(QMessageBox::Ok))->click();
    });
    StationExchangeMenu real_menu(*grid, store, boxes, files, JetReader(QStringLiteral(ZORVAN_JET_READER)));
    files.chosen = write_list("Station;QRG;M;B\nRadio Eins;6155;2;6\nRadio Zwei;neun;2;6\n");
    // Import comes before export in the grid's actions, so the second-to-last action is
    // `real_menu`'s import.
    grid->actions().at(grid->actions().size() - 2)->trigger();
    // First the question about the bad line, then the note that follows it.
    EXPECT_EQ(shown, (std::vector{QMessageBox::Question, QMessageBox::Information}));
    // No was clicked, so nothing was imported.
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(StationExchangeMenuTest, AGoodListImportsWithoutAQuestionAndCancelDoesNothing)
{
    // A list without the header used above, opening with an empty line; it is accepted without any
    // question.
    files.chosen = write_list("\n7074000;FT8;USB;2800;\n");
    trigger(QStringLiteral("Importieren …"));
    EXPECT_TRUE(prompter.questions.isEmpty());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The station takes its name from the second field of the line, "FT8".
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("FT8"));

    // An empty path stands for a cancelled file dialog.
    files.chosen.clear();
    trigger(QStringLiteral("Importieren …"));
    trigger(QStringLiteral("Exportieren …"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The cancelled import and export add no note; the one note is from the first import.
    EXPECT_EQ(prompter.notes.size(), 1);
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(StationExchangeMenuTest, ExportsInTheFormatOfTheChosenFilter)
{
    // No filter is set, so the export uses the default format.
    files.chosen = dir.filePath(QStringLiteral("meine.csv"));
    trigger(QStringLiteral("Exportieren …"));
    EXPECT_TRUE(files.offered.contains(QStringLiteral("Gqrx-Lesezeichen"))) << files.offered.toStdString();
    // The default export starts with the UTF-8 byte order mark, writes CRLF line ends and gives
    // the frequency with a point and two decimals.
    EXPECT_EQ(testing::read_file(files.chosen), QByteArray("\xEF\xBB\xBFStation;QRG;M;B\r\nWeltfunk Berlin;9450.00;2;6\r\n"));

    files.chosen = dir.filePath(QStringLiteral("gqrx.csv"));
    // The filter the chooser reports picks the export format.
    files.filter = QStringLiteral("Gqrx-Lesezeichen (bookmarks.csv)");
    trigger(QStringLiteral("Exportieren …"));
    // In this format the frequency is written in hertz: 9450.0 kHz becomes 9450000.
    EXPECT_TRUE(testing::read_file(files.chosen).endsWith("9450000; Weltfunk Berlin; AM; 6000; Zorvan\n"));
    // Each export ends with the same count note.
    EXPECT_EQ(prompter.notes, (QStringList{QStringLiteral("1 Station exportiert."), QStringLiteral("1 Station exportiert.")}));
}

TEST_F(StationExchangeMenuTest, OffersOldStationFilesAndImportsOne)
{
    // Builds an old-format file with the station columns and a single row.
    files.chosen = testing::write_jet(dir.filePath(QStringLiteral("alt.mdb")),
                                      testing::one_table(testing::station_columns(),
                                                         testing::one_row({"Küstenfunk", 4583.5, "4", "8"})));
    trigger(QStringLiteral("Importieren …"));
    // The import dialog's filter list includes old station files.
    EXPECT_TRUE(files.offered.contains(QStringLiteral("*.mdb"))) << files.offered.toStdString();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("Küstenfunk"));
    // The joined errors are printed if the import failed.
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u'\n').toStdString();
}

TEST_F(StationExchangeMenuTest, AFileThatIsNoListIsNamed)
{
    // A single line that has none of the list's fields.
    files.chosen = write_list("Hallo Welt\n");
    trigger(QStringLiteral("Importieren …"));
    // The file is refused with one error that names it, and nothing is added.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.first().contains(QStringLiteral("liste.csv"))) << prompter.errors.first().toStdString();
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

} // namespace
} // namespace zorvan
