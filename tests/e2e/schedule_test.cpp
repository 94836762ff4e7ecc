// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_fixture.h"
#include "fake_file_chooser.h"
#include "fake_prompter.h"
#include "file_contents.h"
#include "schedule_file.h"
#include "schedule_menu.h"
#include "schedule_store.h"
#include "schedule_table.h"
#include "schedule_watch.h"
#include "schedule_window.h"
#include "station_store.h"
#include "stations/station_printers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace zorvan {
namespace {

using namespace std::chrono_literals;

// Monday 2026-12-14, 18:30:30 UTC, when the test's virtual clock starts.
const qint64 start_utc = QDateTime::fromString(QStringLiteral("2026-12-14T18:30:30Z"), Qt::ISODate).toMSecsSinceEpoch();

// The simulated receiver sits at 9450 kHz.
const QByteArray schedule = "9450;1800-1831;;D;Deutsche Welle;G;Eu;Nauen;1;;\r\n"
                            "9452;1800-1900;;F;Radio France;F;Af;Issoudun;1;;\r\n"
                            "9460;1800-1900;;CHN;China Radio;E;Eu;Kashi;1;;\r\n"
                            "6005;1800-1900;Mo-Fr;D;Radio Sechs;G;D;Kall;1;;\r\n"
                            "6005;1900-2000;;D;Later;G;D;;1;;\r\n";

// The console's window over the simulated receiver with a schedule, its lookup on the
// virtual clock, and the schedule window.
class ScheduleTest : public ConsoleTest {
protected:
    // Order matters: the table is filled and the store opened before the watch and the window are
    // built, since both are handed these members by reference; the watch is built before the
    // window, which takes it as `*watch`.
    ScheduleTest()
    {
        table.assign(parse_schedule(schedule).entries);
        // Fills the store member that the window and the "In_Stationsliste" test write into; the
        // file lies in the temporary folder, so each test starts without stations.
        EXPECT_TRUE(store.open(dir.filePath(QStringLiteral("zorvan.mdb"))).ok);
        // The watch's clock is the fixed start plus the virtual loop's elapsed time in
        // milliseconds: after 30 s of loop time it reads 18:31:00, the end of the first schedule
        // line.
        watch = std::make_unique<ScheduleWatch>(table, receiver.link(), *display(), loop,
                                                [this] { return start_utc + loop.now() / 1ms; });
        // `sendeplan` shares the table, the watch, the store and the fake prompter with the rest
        // of the fixture, so errors it raises land in `prompter.errors`.
        sendeplan = std::make_unique<ScheduleWindow>(table, *watch, receiver.control(), store, prompter);
    }

    // Looked up by object name on every call; it yields null if the window has no such label.
    QLabel* display() { return window.findChild<QLabel*>(QStringLiteral("Zorvan_Frequenz_Anzeige")); }

    // Keys in the frequency on the number pad and sends it, as the operator does.
    bool tune_to(const char* khz)
    {
        // The mark is taken before the text is set, so both waits below only look at bytes sent
        // after it and not at earlier traffic.
        const std::size_t from = mark();
        window.findChild<QLineEdit*>(QStringLiteral("QRG"))->setText(QString::fromLatin1(khz));
        click("ENTER");
        // True only once "A01" has gone out after the mark and polling has resumed; a false return
        // lets the caller assert on it.
        return run_until_sent("A01", from) && run_until_polling(from);
    }

    // Looked up by object name in the schedule window on each call.
    QTableWidget* list() { return sendeplan->findChild<QTableWidget*>(QStringLiteral("Liste")); }

    // Column 3 holds the station name. With `visible_only` false, hidden rows count too, so the
    // list's indices match the table's row numbers.
    QStringList rows(bool visible_only = true)
    {
        QStringList names;
        for (int row = 0; row < list()->rowCount(); ++row) {
            if (!visible_only || !list()->isRowHidden(row))
                names << list()->item(row, 3)->text();
        }
        return names;
    }

    // A row counts as highlighted when its first cell carries any brush other than `Qt::NoBrush`;
    // hidden rows are checked as well.
    QStringList highlighted()
    {
        QStringList names;
        for (int row = 0; row < list()->rowCount(); ++row) {
            if (list()->item(row, 0)->background().style() != Qt::NoBrush)
                names << list()->item(row, 3)->text();
        }
        return names;
    }

    // Searches every row, hidden or not, so the index can be passed to `setCurrentCell` and
    // `item`; it gives -1 for a station not in the table.
    int row_of(const QString& station) { return rows(false).indexOf(station); }

    // Declared first, so it is built before the store opens a file in it and destroyed after the
    // store and the window are gone.
    QTemporaryDir dir;
    StationStore store;
    ScheduleTable table;
    FakePrompter prompter;
    // Held by pointer because it can only be built in the constructor body, after the table is
    // filled and the store is open.
    std::unique_ptr<ScheduleWatch> watch;
    // Declared last, so it is destroyed first, while the watch, table and store it refers to still
    // exist.
    std::unique_ptr<ScheduleWindow> sendeplan;
};

// The station file lies outside the working folder here: the schedule goes into the one
// the store has open, and a file that cannot be read leaves the schedule as it was.
TEST_F(ScheduleTest, TheGridsImportEntryKeepsTheScheduleInTheOpenStationFile)
{
    // The fake chooser hands back whatever path `chosen` holds and records the title it was asked
    // with.
    testing::FakeFileChooser files;
    QTableView& grid = *window.panel().stations.grid;
    // The menu is built by the test over the panel's grid; the two connections below are what tie
    // it to the watch and to the window.
    ScheduleMenu menu(grid, store, table, prompter, files);
    QObject::connect(&menu, &ScheduleMenu::schedule_replaced, watch.get(), &ScheduleWatch::refresh);
    QObject::connect(&menu, &ScheduleMenu::imported, sendeplan.get(), &ScheduleWindow::show_import);
    // Before the menu existed the grid had no actions, so the import entry is the only one.
    ASSERT_EQ(grid.actions().size(), 1);
    QAction* import = grid.actions().front();
    EXPECT_EQ(import->text(), QStringLiteral("Sendeplan importieren …"));

    // A single line that runs from 0000 to 2400, so it is on the air at the virtual clock's 18:30.
    files.chosen = testing::write_file(dir.filePath(QStringLiteral("winter.csv")),
                                       "7310;0000-2400;;D;Radio Winter;G;Eu;;1;;\r\n");
    import->trigger();
    // `asked` holds the title the chooser was called with.
    EXPECT_EQ(files.asked, QStringLiteral("Sendeplan importieren"));
    // The window is shown because `imported` reaches `show_import` through the connection above.
    EXPECT_TRUE(sendeplan->isVisible());
    // The imported file replaces the schedule: the five fixture lines are gone and only the new
    // one is listed.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Radio Winter")});
    std::vector<ScheduleEntry> kept;
    // A separate `ScheduleStore` on the same path reads the entry back, which proves it is in the
    // file and not only in memory.
    ASSERT_TRUE(ScheduleStore(dir.filePath(QStringLiteral("zorvan.mdb"))).load(kept).ok);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept.front().station, QStringLiteral("Radio Winter"));

    // This file is never written, so reading it fails.
    files.chosen = dir.filePath(QStringLiteral("fehlt.csv"));
    import->trigger();
    // The failure is reported once through the prompter and names the chosen file.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.front().contains(QStringLiteral("fehlt.csv"))) << prompter.errors.front().toStdString();
    // The failed import leaves the previous schedule in the table.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Radio Winter")});
}

TEST_F(ScheduleTest, AfterAFrameTheDisplayTellsWhoIsOnTheAirThere)
{
    // Before the port opens no status frame has arrived, so there is nothing to look up.
    EXPECT_TRUE(display()->toolTip().isEmpty());
    ASSERT_TRUE(open_and_reach_level_phase());
    const QString tip = display()->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("Deutsche Welle"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Radio France"))) << tip.toStdString();
    // China Radio lies at 9460, 10 kHz from the receiver's 9450, while Radio France at 9452 is 2
    // kHz away and is named.
    EXPECT_FALSE(tip.contains(QStringLiteral("China Radio"))) << "10 kHz away";
    EXPECT_TRUE(display()->accessibleDescription().startsWith(QStringLiteral("Empfangsfrequenz")));
    EXPECT_TRUE(display()->accessibleDescription().contains(QStringLiteral("Deutsche Welle")));
    // The schedule answer goes into the tooltip and the accessible description only; the label
    // keeps the text of the last frame.
    EXPECT_EQ(display()->text(), receiver.link().last_frame()->display_text) << "the display's own text stays";
}

TEST_F(ScheduleTest, AtTheFullMinuteTheLookupRunsWithoutAFrame)
{
    ASSERT_TRUE(open_and_reach_level_phase());
    ASSERT_TRUE(display()->toolTip().contains(QStringLiteral("Deutsche Welle")));
    // Wire bytes are counted from here, so the check below covers only the wait for the minute.
    const std::size_t from = mark();
    // Deutsche Welle ends at 18:31; the receiver is only polled for its level meanwhile.
    ASSERT_TRUE(run_until([&] { return !display()->toolTip().contains(QStringLiteral("Deutsche Welle")); }, 40s));
    // The name left only once the virtual clock had reached 18:31, not earlier.
    EXPECT_GE(QDateTime::fromMSecsSinceEpoch(start_utc + loop.now() / 1ms, Qt::UTC).time(), QTime(18, 31));
    EXPECT_TRUE(display()->toolTip().contains(QStringLiteral("Radio France")));
    // "C01" is the status request, so the minute's lookup ran on the clock alone.
    EXPECT_FALSE(wire_from(from).contains("C01")) << "no status request for the lookup";
}

TEST_F(ScheduleTest, TuningElsewhereChangesTheAnswerAndNothingThereRestoresTheDisplay)
{
    ASSERT_TRUE(open_and_reach_level_phase());
    // 6005 carries two lines: Radio Sechs 1800-1900 on weekdays, which matches the Monday start,
    // and "Later" from 1900, which has not begun at 18:30.
    ASSERT_TRUE(tune_to("6005"));
    EXPECT_TRUE(display()->toolTip().contains(QStringLiteral("Radio Sechs")));
    EXPECT_FALSE(display()->toolTip().contains(QStringLiteral("Later")));
    // No schedule line lies near 7000 kHz.
    ASSERT_TRUE(tune_to("7000"));
    EXPECT_TRUE(display()->toolTip().isEmpty());
    // With no match the description falls back to its bare label and the tooltip is cleared.
    EXPECT_EQ(display()->accessibleDescription(), QStringLiteral("Empfangsfrequenz"));
}

TEST_F(ScheduleTest, TheWindowListsWhatIsOnTheAirAndHighlightsTheReceiversFrequency)
{
    ASSERT_TRUE(open_and_reach_level_phase());
    // The window starts hidden; `toggle` shows it.
    sendeplan->toggle();
    // The four broadcasts on the air appear by rising frequency (6005, 9450, 9452, 9460) and not
    // in file order; "Later" is left out because it starts at 1900.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Radio Sechs"), QStringLiteral("Deutsche Welle"),
                                   QStringLiteral("Radio France"), QStringLiteral("China Radio")}));
    // The highlighted set is the same pair the display's tooltip names for 9450 kHz.
    EXPECT_EQ(highlighted(), (QStringList{QStringLiteral("Deutsche Welle"), QStringLiteral("Radio France")}));
    // Radio France is chosen before Deutsche Welle leaves, so the selection has to survive that
    // change of the list.
    list()->setCurrentCell(row_of(QStringLiteral("Radio France")), 0);
    // 40 s of loop time carries the clock past 18:31, when Deutsche Welle's line ends.
    ASSERT_TRUE(run_until([&] { return rows().size() == 3; }, 40s)) << "Deutsche Welle leaves at 18:31";
    // A current row of -1 would mean the choice was lost when the list changed.
    ASSERT_GE(list()->currentRow(), 0) << "a broadcast still chosen";
    EXPECT_EQ(list()->item(list()->currentRow(), 3)->text(), QStringLiteral("Radio France"));
}

TEST_F(ScheduleTest, TheFilterLooksInStationLanguageAndTarget)
{
    // No port is opened here; the filter works on the schedule alone.
    sendeplan->toggle();
    auto* filter = sendeplan->findChild<QLineEdit*>(QStringLiteral("Filter"));
    struct Case {
        const char* text;
        QStringList shown;
    };
    // Matching is by part of the text and ignores case ("RADIO" finds all three radios, "af" finds
    // the target "Af"); the site column is not searched, and an empty text shows everything on the
    // air again.
    const std::vector<Case> cases{
        {"france", {QStringLiteral("Radio France")}},
        {"RADIO", {QStringLiteral("Radio Sechs"), QStringLiteral("Radio France"), QStringLiteral("China Radio")}},
        {"g", {QStringLiteral("Radio Sechs"), QStringLiteral("Deutsche Welle")}}, // language G
        {"af", {QStringLiteral("Radio France")}},                                  // target
        {"Kashi", {}},                                                             // the site is no filter field
        {"", {QStringLiteral("Radio Sechs"), QStringLiteral("Deutsche Welle"), QStringLiteral("Radio France"),
              QStringLiteral("China Radio")}},
    };
    // Each case sets the text directly, and `rows()` reads only the rows left visible.
    for (const Case& c : cases) {
        filter->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(rows(), c.shown) << c.text;
    }
}

TEST_F(ScheduleTest, ADoubleClickTunesTheReceiverThroughThePanelsRoad)
{
    ASSERT_TRUE(open_and_reach_level_phase());
    sendeplan->toggle();
    // Mouse events only reach a window once it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sendeplan.get()));
    const std::size_t from = mark();
    // The first cell of China Radio's row, found by its index among all rows.
    const QRect cell = list()->visualItemRect(list()->item(row_of(QStringLiteral("China Radio")), 0));
    // As on the desktop, the second click of a double-click follows a first one.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    // A lone double-click event without the click before it would not look like a desktop
    // double-click.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    // Both waits count from the mark, so they only match bytes sent for this double-click.
    ASSERT_TRUE(run_until_sent("D01f9460.00eC01", from));
    ASSERT_TRUE(run_until_sent("A01", from));
    // The simulated receiver really moved to China Radio's 9460 kHz.
    EXPECT_DOUBLE_EQ(sim.receiver.frequency_khz(), 9460.0);
    // After the retune the highlight follows the receiver: at 9460, Deutsche Welle at 9450 is 10
    // kHz away and is no longer marked.
    EXPECT_EQ(highlighted(), QStringList{QStringLiteral("China Radio")});
}

TEST_F(ScheduleTest, InStationslisteCopiesTheChosenBroadcastAsAnA3Station)
{
    sendeplan->toggle();
    auto* button = sendeplan->findChild<QPushButton*>(QStringLiteral("In_Stationsliste"));
    // With no current row the click raises one error and writes nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompter.errors.size(), 1) << "nothing chosen yet";
    EXPECT_EQ(store.size(), 0);
    // Chooses the row by its index among all rows, hidden ones included.
    list()->setCurrentCell(row_of(QStringLiteral("Radio France")), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(store.size(), 1);
    // The record takes the broadcast's name and frequency, with "2" and "6" in the last two
    // fields.
    EXPECT_EQ(store.record_at(0),
              (StationRecord{QStringLiteral("Radio France"), 9452.0, QStringLiteral("2"), QStringLiteral("6")}));
    // A second store opened on the same file shows that the station reached the disk.
    StationStore reader;
    ASSERT_TRUE(reader.open(dir.filePath(QStringLiteral("zorvan.mdb"))).ok);
    EXPECT_EQ(reader.size(), 1) << "written to the file";
    const auto* note = sendeplan->findChild<QLabel*>(QStringLiteral("Import"));
    // The note gives the frequency with a comma and two decimals, 9452 becoming "9452,00".
    EXPECT_EQ(note->text(), QStringLiteral("Radio France (9452,00 kHz) in die Stationsliste übernommen."));

    // Repeating the copy for the same broadcast adds nothing, changes only the note and raises no
    // new error.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(store.size(), 1) << "the same broadcast again adds no second station";
    EXPECT_EQ(note->text(), QStringLiteral("Radio France (9452,00 kHz) steht schon in der Stationsliste."));
    EXPECT_EQ(prompter.errors.size(), 1);
}

TEST_F(ScheduleTest, F11AsksForTheScheduleWindow)
{
    // The spy counts emissions of the window's signal; opening the schedule window is left to
    // whoever is connected to it.
    QSignalSpy asked(&window, &Ulmat::schedule_key_pressed);
    press(Qt::Key_F11);
    EXPECT_EQ(asked.size(), 1);
    // Nothing is sent to the receiver for this key.
    EXPECT_EQ(wire(), QByteArray()) << "F11 is no receiver key";
}

} // namespace
} // namespace zorvan
