// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_fixture.h"
#include "fake_prompter.h"
#include "link_probe.h"
#include "other_program.h"
#include "prompter.h"
#include "protocol.h"
#include "file_contents.h"
#include "station_file.h"
#include "station_section.h"
#include "station_store.h"
#include "stations/station_printers.h"
#include "stations/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace zorvan {
namespace {

using namespace std::chrono_literals;

// Every station built here gets "2" and "6" as its last two fields, so tests name only what they
// vary.
StationRecord station(const QString& name, double khz)
{
    return {name, khz, QStringLiteral("2"), QStringLiteral("6")};
}

// The console over the simulated receiver (holding CTS, at 9450 kHz), with a station
// file in a folder of its own. The port starts closed.
class StationListTest : public ConsoleTest {
protected:
    // The writer is closed at the end of its scope before the fixture's store opens the same file;
    // the section is built only afterwards.
    void open_stations(const std::vector<StationRecord>& records)
    {
        {
            StationStore writer;
            ASSERT_TRUE(writer.open(path).ok);
            ASSERT_TRUE(writer.append(records).ok);
        }
        ASSERT_TRUE(store.open(path).ok);
        section = make_section(store, prompter);
    }

    // Read straight from the file, independent of the fixture's store and the grid.
    std::vector<StationRecord> file_records() const { return testing::records_in(path); }

    // A station file whose rows were written by SQL itself, with the types and NULLs of
    // another program's writing.
    void open_raw_stations(const QStringList& rows)
    {
        {
            // Opening the path once with a store readies the file that the INSERTs below write
            // into, then closes it again.
            StationStore maker;
            ASSERT_TRUE(maker.open(path).ok);
        }
        // Each string is placed verbatim in the VALUES list, so it may hold quoted text, bare
        // numbers or NULL.
        for (const QString& row : rows)
            ASSERT_TRUE(raw_sql(QStringLiteral("INSERT INTO zorvantab (Station, QRG, M, B) VALUES (%1)").arg(row)).ok);
        ASSERT_TRUE(store.open(path).ok);
        section = make_section(store, prompter);
    }

    // The file's rows as SQL quotes them, so a value's type shows: 9450.125, '9450,5', NULL.
    QStringList raw_rows() const
    {
        // SQLite's `quote()` shows each value with its type: text in single quotes, numbers bare,
        // NULL as NULL; `ORDER BY rowid` keeps the rows in the order they were inserted.
        return raw_sql(QStringLiteral("SELECT quote(Station) || ' ' || quote(QRG) || ' ' || quote(M) || ' ' "
                                      "|| quote(B) FROM zorvantab ORDER BY rowid"))
            .rows;
    }

    struct SqlResult {
        bool ok = false;
        QStringList rows;
    };
    // Every call opens its own connection as a separate program and runs a single statement; `ok`
    // is false when the query reports an error, and `rows` holds the first column of each result
    // row.
    SqlResult raw_sql(const QString& statement) const
    {
        testing::OtherProgram other(path);
        QSqlQuery query = other.query(statement);
        SqlResult result;
        result.ok = !query.lastError().isValid();
        while (query.next())
            result.rows << query.value(0).toString();
        return result;
    }

    QLineEdit* box(const char* name) { return get<QLineEdit>(name); }

    // The texts of one column of the grid, top to bottom.
    QStringList column(int c)
    {
        QStringList texts;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            texts << grid()->model()->index(row, c).data().toString();
        return texts;
    }
    // Looked up by object name on each call.
    QTableView* grid() { return get<QTableView>("Tabelle"); }
    QString shown_station() { return box("DB_Stationsname")->text(); }
    // Gives -1 when the grid has no current index.
    int grid_row() { return grid()->currentIndex().row(); }

    // Clicks the middle of the row's first cell, then processes events so work queued by the click
    // is done before the caller checks.
    void click_row(int row)
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }

    // Focuses the box, clears it with select-all and Backspace, then types one key at a time as
    // the operator would; an empty text just leaves the box cleared.
    void type_into(const char* name, const QString& text)
    {
        QLineEdit* edit = box(name);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Moving the focus to the ENTER button is what counts as leaving the box.
    void leave_box() { get("ENTER")->setFocus(Qt::OtherFocusReason); }

    // A click into the grid beneath its rows: the list follows the receiver again.
    void click_beneath_the_rows()
    {
        // Sends only a release, at the bottom-left pixel of the viewport, which the test rows
        // never reach.
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, QPoint(1, grid()->viewport()->height() - 1));
    }

    // The receiver, deaf to the console, answers its next status request with a frame
    // whose frequency field holds `field`, eight characters as on the wire.
    void hear_frame(const QString& field)
    {
        // Waits for a status request sent after the last answered one, so each frame answers a
        // fresh request.
        ASSERT_TRUE(run_until_sent("C01", m_asked_from));
        // The next call then waits for a request newer than this one.
        m_asked_from = mark();
        // The frame is built by hand and sent over the line, because the receiver itself does not
        // answer.
        sim.line.send(encode_status(u'1', u'5', u'1', field).toLatin1());
        // Done once the link has decoded a frame whose display text ends in the given eight
        // characters.
        ASSERT_TRUE(run_until([&] {
            const auto& frame = receiver.link().last_frame();
            return frame && frame->display_text.endsWith(field);
        }));
    }
    // Starts at 0, so the first `hear_frame` accepts any request sent since the test began.
    std::size_t m_asked_from = 0;

    // Declared before `path`, which is computed from it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("zorvan.mdb"));
    StationStore store;
    FakePrompter prompter;
    std::unique_ptr<StationSection> section;
    // Watches the receiver link for commands still waiting to go out.
    const LinkProbe probe{receiver.link()};
};

TEST_F(StationListTest, MovingThroughTheGridTunesTheReceiverOnlyWhileTheDatabaseIsActive)
{
    // The clicked row tunes the receiver, so after it the receiver stands at 7000 kHz.
    open_stations({station("Radio A", 7000), station("Radio B", 7100.5), station("Radio C", 9450)});
    ASSERT_TRUE(open_and_reach_level_phase());
    click_row(0);
    loop.advance(3s);
    ASSERT_EQ(sim.receiver.frequency_khz(), 7000.0);

    // The inactive round runs first, while the receiver is still at 7000, so a tune in it would
    // show as 7100.5.
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        // Clicks only when the button is not already in the wanted state.
        if (get<QPushButton>("DB_AKTIV")->isChecked() != active)
            click("DB_AKTIV");
        EXPECT_EQ(get<QPushButton>("DB_AKTIV")->text(), active ? "Datenbank aktiv" : "Datenbank inaktiv");
        // Going back to row 0 each round makes the Down key land on Radio B.
        click_row(0);
        loop.advance(3s);
        // Clearing the sent bytes leaves only this round's traffic in `wire()`.
        sim.line.clear_sent();
        grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid(), Qt::Key_Down);
        EXPECT_EQ(shown_station(), "Radio B");
        // The box shows the frequency with a comma and two decimals: 7100.5 becomes "7100,50".
        EXPECT_EQ(box("DB_Frequenz")->text(), "7100,50");
        loop.advance(3s);
        // The command for Radio B goes out only while the database is active.
        EXPECT_EQ(wire().contains("D01f7100.50em2b6C01"), active) << wire().toStdString();
        EXPECT_EQ(sim.receiver.frequency_khz(), active ? 7100.5 : 7000.0);
    }
}

TEST_F(StationListTest, ARowChangeWithThePortClosedSendsNothingButStopsTheListFollowing)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    // A freshly made section follows the receiver.
    ASSERT_TRUE(section->follows_receiver());
    grid()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(shown_station(), "Radio B");
    EXPECT_FALSE(section->follows_receiver());
    // No command is queued, since the port is closed.
    EXPECT_FALSE(probe.command_pending());
    loop.advance(3s);
    EXPECT_TRUE(wire().isEmpty());
}

TEST_F(StationListTest, SuchenFindsTheNextStationUpWithoutTuningAndRestoresTheSwitch)
{
    // In the file Radio C comes first, but by rising frequency the order is A (7000), B (7050), C
    // (7100), and the row numbers below count in that order.
    open_stations({station("Radio C", 7100), station("Radio A", 7000), station("Radio B", 7050)});
    // Sent bytes are swallowed, so the simulated receiver never answers and frames arrive only
    // through `hear_frame`.
    sim.line.on_transmit([](char) {});
    click("RS232_switch");
    // The status request the opening queued goes out, unanswered.
    ASSERT_TRUE(run_until_sent("C01"));
    struct Row {
        const char* frequency; // none: before any status frame, read as 0 kHz
        const char* found;
        int row; // in rising frequency order
    };
    // With no frame yet the receiver reads as 0 kHz, and the search lands on the lowest station,
    // Radio A; after a frame of 7055 it moves up to Radio C at 7100, as Radio B at 7050 lies
    // below.
    for (const Row& row : {Row{nullptr, "Radio A", 0}, Row{"07055.00", "Radio C", 2}}) {
        SCOPED_TRACE(row.frequency ? row.frequency : "no frame");
        if (row.frequency) {
            // In the second round the list has been moved by the search, and the frame by itself
            // does not make it follow again.
            ASSERT_FALSE(section->follows_receiver()) << "the frame alone moves nothing";
            hear_frame(QString::fromUtf8(row.frequency));
        }
        click("suchen");
        EXPECT_EQ(shown_station(), QString::fromUtf8(row.found));
        EXPECT_EQ(grid_row(), row.row);
        EXPECT_EQ(get<QPushButton>("DB_AKTIV")->text(), "Datenbank aktiv");
        EXPECT_TRUE(get<QPushButton>("DB_AKTIV")->isChecked());
        // The search moves the list only; no tuning command is queued.
        EXPECT_FALSE(probe.command_pending()) << "finding a station does not tune to it";
        // The search leaves the focus on the grid.
        EXPECT_EQ(QApplication::focusWidget(), grid());
    }
}

// Only a plain decimal within the receiver's range (10 to 30000 kHz) is located; any
// other text leaves the list where it stands.
TEST_F(StationListTest, ALocateLeavesTheListAloneForAFrequencyThatIsNoPlainDecimalInRange)
{
    open_stations({station("Radio C", 7100), station("Radio A", 7000), station("Radio B", 7050),
                   station("Top", 30000), station("Bottom", 10)});
    struct Row {
        const char* frequency;
        const char* found; // "Radio B": the list stayed
    };
    // The first ten fields are not plain decimals in range (exponents, letters, signs, inner
    // spaces, a thousands dot, 9.99 and 30000.01 outside 10 to 30000, or 99999999), so the list
    // stays on Radio B; the others land on a station, and an all-blank field lands on the lowest.
    const Row rows[] = {
        {"0009e300", "Radio B"}, {"9e3     ", "Radio B"}, {"   -7000", "Radio B"}, {"     inf", "Radio B"},
        {"    12a4", "Radio B"}, {"   70 50", "Radio B"}, {"7.100,00", "Radio B"}, {"00009,99", "Radio B"},
        {"30000,01", "Radio B"}, {"99999999", "Radio B"},
        {" 7100,00", "Radio C"}, {"07000.50", "Radio A"}, {"00010,00", "Bottom"},   {"30000,00", "Top"},
        {"        ", "Bottom"},
    };
    // The receiver stays silent, so each frame comes from `hear_frame`.
    sim.line.on_transmit([](char) {});
    click("RS232_switch");
    // The first search turns the database active and leaves it on for the rounds below.
    click("suchen");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        // Each round starts again from Radio B, so a row that stays shows the field was refused.
        store.go_to_position(2);
        ASSERT_EQ(shown_station(), "Radio B");
        hear_frame(QString::fromUtf8(row.frequency));
        // Having moved the list by hand, the frame alone does not move it.
        ASSERT_EQ(shown_station(), "Radio B") << "the list does not follow after a move in it";
        click("suchen");
        EXPECT_EQ(shown_station(), QString::fromUtf8(row.found));
        EXPECT_EQ(get<QPushButton>("DB_AKTIV")->text(), "Datenbank aktiv");
    }
}

// The same check guards the locate that follows a status frame.
TEST_F(StationListTest, AStatusFrameWithAFrequencyThatIsNoPlainDecimalLeavesTheListAlone)
{
    open_stations({station("Radio A", 7000), station("Radio B", 9450), station("Radio C", 12000)});
    // Moved there while the port is closed, so no tuning is queued.
    store.go_to_position(1);
    ASSERT_EQ(shown_station(), "Radio B");
    sim.line.on_transmit([](char) {});
    click("RS232_switch");
    ASSERT_TRUE(run_until_sent("C01"));
    // A click under the rows makes the list follow the receiver again without choosing a row.
    click_beneath_the_rows();
    ASSERT_TRUE(section->follows_receiver());
    ASSERT_FALSE(probe.command_pending());
    // An exponent form, which is not a plain decimal, so the locate that follows the frame is
    // skipped.
    hear_frame(QStringLiteral("0009e300"));
    // Leaves time for anything the frame might have set off.
    loop.advance(1s);
    EXPECT_EQ(shown_station(), "Radio B");
    EXPECT_EQ(grid_row(), 1);
    EXPECT_FALSE(probe.command_pending());
}

TEST_F(StationListTest, VomEmpfaengerStoresTheReceiversSettingOnlyOnceItHasOne)
{
    open_stations({});
    // With the port closed the click stores nothing.
    click("neu_vom_rx");
    EXPECT_TRUE(file_records().empty()) << "port closed";
    click("RS232_switch");
    click("neu_vom_rx");
    // With the port open but no frame received yet, the click also stores nothing, and raises no
    // error either.
    EXPECT_TRUE(file_records().empty()) << "no status frame yet";
    EXPECT_TRUE(prompter.errors.isEmpty());

    ASSERT_TRUE(run_until([this] { return receiver.link().last_frame().has_value(); }));
    ASSERT_EQ(receiver.link().last_frame()->frequency_hz, 9'450'000);
    click("neu_vom_rx");
    // The new record takes the frame's frequency and its two other fields, with an empty name.
    ASSERT_EQ(file_records(), (std::vector<StationRecord>{{"", 9450.0, "1", "5"}}));
    EXPECT_EQ(box("DB_Frequenz")->text(), "9450,00");
    // The focus goes to the name box so the operator can name the new station.
    EXPECT_EQ(QApplication::focusWidget(), box("DB_Stationsname"));
    QTest::keyClicks(box("DB_Stationsname"), QStringLiteral("Weltfunk"));
    leave_box();
    // Leaving the box writes the typed name into that same record; no second record is added.
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{{"Weltfunk", 9450.0, "1", "5"}}));
}

TEST_F(StationListTest, LeavingTheNameBoxWritesOnlyWhenNameModeAndBandwidthAreFilled)
{
    open_stations({station("Radio A", 7000)});
    // "Neu" puts the focus in the name box and sets the window's `db_focus` flag.
    click("newdate");
    EXPECT_EQ(QApplication::focusWidget(), box("DB_Stationsname"));
    EXPECT_TRUE(window.flags().db_focus);
    type_into("DB_Frequenz", QStringLiteral("6055,5"));
    type_into("DB_BW", QStringLiteral("6"));
    type_into("DB_Stationsname", QStringLiteral("Radio Neu"));
    leave_box();
    EXPECT_FALSE(window.flags().db_focus);
    // The file still holds the one starting station, because the mode box was left empty.
    EXPECT_EQ(file_records().size(), 1u) << "the mode box is empty";

    type_into("DB_MOD", QStringLiteral("2"));
    leave_box();
    // Once the mode is filled, leaving the name box writes the new record.
    EXPECT_EQ(file_records().back(), (StationRecord{"Radio Neu", 6055.5, "2", "6"}));
    // After the write the box shows the frequency with two decimals.
    EXPECT_EQ(box("DB_Frequenz")->text(), "6055,50");
}

TEST_F(StationListTest, TheListFollowsOneStatusFrameThenStaysUntilAClickInTheGrid)
{
    open_stations({station("Radio A", 7000), station("Radio B", 9450), station("Radio C", 12000)});
    // The click flips the database button from the state it starts in.
    click("DB_AKTIV");
    ASSERT_TRUE(open_and_reach_level_phase());
    // The first status frame moved the list to Radio B at the receiver's 9450 kHz; after that the
    // list stops following.
    EXPECT_EQ(shown_station(), "Radio B");
    EXPECT_FALSE(section->follows_receiver());

    sim.receiver.set_frequency_khz(11990);
    // The mode button makes the receiver send a status frame at 11990 kHz.
    click("Zorvan_MOD_A3");
    loop.advance(3s);
    ASSERT_EQ(receiver.link().last_frame()->frequency_hz, 11'990'000);
    EXPECT_EQ(shown_station(), "Radio B") << "the list stays put";

    // A click into the grid makes the list follow again.
    click_row(1);
    EXPECT_TRUE(section->follows_receiver());
    click("Zorvan_MOD_A1");
    loop.advance(3s);
    // The next frame at 11990 kHz finds the next station up, Radio C at 12000.
    EXPECT_EQ(shown_station(), "Radio C");
    EXPECT_EQ(grid_row(), 2);
}

struct FollowCase {
    double receiver_khz;
    const char* found;
};

// Lets gtest name each parameter by its frequency.
void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.receiver_khz << " kHz"; }

class FollowingTheReceiverTest : public StationListTest, public ::testing::WithParamInterface<FollowCase> {};

// Following the receiver is the locate of "Suchen": the list moves, the receiver stays
// where it is, also when no station lies at or above it. The highest station stands
// first in the file, so the locate's move to the lowest is a row change.
TEST_P(FollowingTheReceiverTest, NeverTunesIt)
{
    // Radio C at 7100 stands first in the file, so moving to Radio A is a real row change.
    open_stations({station("Radio C", 7100), station("Radio A", 7000), station("Radio B", 7050)});
    // The database is active from the start.
    ASSERT_TRUE(get<QPushButton>("DB_AKTIV")->isChecked());
    sim.receiver.set_frequency_khz(GetParam().receiver_khz);
    ASSERT_TRUE(open_and_reach_level_phase());
    loop.advance(3s);
    // At 7055 the next station up is Radio C at 7100; at 12000 no station lies at or above, and
    // the name box shows an empty name.
    EXPECT_EQ(shown_station(), QString::fromUtf8(GetParam().found));
    // "D01f" is how the tuning commands seen in the first test begin.
    EXPECT_FALSE(wire().contains("D01f")) << wire().toStdString();
    // The receiver stays at the frequency it had.
    EXPECT_EQ(sim.receiver.frequency_khz(), GetParam().receiver_khz);
    EXPECT_EQ(get<QPushButton>("DB_AKTIV")->text(), "Datenbank aktiv");
}

INSTANTIATE_TEST_SUITE_P(StationBetweenOrNoneAbove, FollowingTheReceiverTest,
                         ::testing::Values(FollowCase{7055, "Radio C"}, FollowCase{12000, ""}));

TEST_F(StationListTest, DeletingAsksFirstAndDeletesOnlyOnYes)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    click_row(1);
    prompter.answer = false;
    click("deldate");
    // The fake prompter joins title and text with "|".
    EXPECT_EQ(prompter.questions, QStringList{"Datensatz Löschen|Radio B löschen?"});
    // Yes is the default button, and the question carries the stop icon.
    EXPECT_EQ(prompter.defaults, std::vector{Prompter::Default::Yes});
    EXPECT_EQ(prompter.icons, std::vector{Prompter::Icon::Stop});
    EXPECT_EQ(file_records().size(), 2u);
    // After No the focus moves to the ENTER button.
    EXPECT_EQ(QApplication::focusWidget(), get("ENTER"));

    prompter.answer = true;
    click("deldate");
    // Yes removes the asked station, and the list moves on to the one that remains.
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{station("Radio A", 7000)}));
    EXPECT_EQ(shown_station(), "Radio A");
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), get("ENTER"));
}

TEST_F(StationListTest, DeletingRemovesTheStationAskedAboutEvenWhenTheListMovedMeanwhile)
{
    open_stations({station("Radio A", 7000), station("Radio B", 9450), station("Radio C", 12000)});
    click("DB_AKTIV");
    ASSERT_TRUE(open_and_reach_level_phase());
    click_row(0);
    ASSERT_TRUE(section->follows_receiver());
    // Runs while the question is open: a frame moves the list to Radio B before the answer is
    // given.
    prompter.while_asking = [this] {
        click("Zorvan_MOD_A1");
        loop.advance(3s);
        ASSERT_EQ(shown_station(), "Radio B") << "a status frame moved the list to the receiver";
    };
    click("deldate");
    // The question named Radio A, which was current when "Löschen" was clicked.
    EXPECT_EQ(prompter.questions, QStringList{"Datensatz Löschen|Radio A löschen?"});
    // Radio A is removed even though the list showed Radio B by the time the answer came.
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{station("Radio B", 9450), station("Radio C", 12000)}));

    // A fresh record from "Neu" is dropped when the list moves away: nothing is deleted.
    click("newdate");
    // Moving the list away drops the fresh record from "Neu", so "Löschen" then finds nothing of
    // it to delete.
    click_beneath_the_rows();
    click("deldate");
    // A second question is asked, yet the file keeps both stations.
    EXPECT_EQ(prompter.questions.size(), 2);
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{station("Radio B", 9450), station("Radio C", 12000)}));
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(StationListTest, AnEditIsWrittenBeforeTheRowMoves)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    // The frequency is typed with a point.
    type_into("DB_Frequenz", QStringLiteral("7000.25"));
    type_into("DB_MOD", QString());
    type_into("DB_Stationsname", QStringLiteral("Radio A neu"));
    click_row(1);
    EXPECT_EQ(shown_station(), "Radio B");
    // Moving to another row writes the edit first, including the emptied mode.
    EXPECT_EQ(file_records().front(), (StationRecord{"Radio A neu", 7000.25, "", "6"}));
    // The grid shows the written frequency with a comma.
    EXPECT_EQ(grid()->model()->index(0, 1).data().toString(), "7000,25");
}

// Only the field the operator changed is written; the others stay as the file holds
// them, with their type: no rounding through the two decimals shown, no text turned into
// a number, no NULL turned into an empty text.
TEST_F(StationListTest, AnEditWritesOnlyTheFieldTheOperatorChanged)
{
    const struct {
        const char* stored;
        const char* box;
        const char* typed;
        const char* written;
    } cases[] = {
        {"'Radio A', 9450.125, '2', '6'", "DB_Stationsname", "Radio A2", "'Radio A2' 9450.125 '2' '6'"},
        {"'Radio B', '9450,5', '2', '6'", "DB_Stationsname", "Radio B2", "'Radio B2' '9450,5' '2' '6'"},
        {"NULL, 7000.0, '2', '6'", "DB_MOD", "3", "NULL 7000.0 '3' '6'"},
        {"'Radio D', NULL, '2', NULL", "DB_Stationsname", "Radio D2", "'Radio D2' NULL '2' NULL"},
        {"'Radio E', 6000.0, '2', '6'", "DB_Frequenz", "6000,255", "'Radio E' 6000.255 '2' '6'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each round makes a fresh file whose second row, "Other", must come out of the write
        // unchanged.
        open_raw_stations({QString::fromUtf8(c.stored), QStringLiteral("'Other', 8000.0, '1', '1'")});
        const QStringList before = raw_rows();
        type_into(c.box, QString::fromUtf8(c.typed));
        // Moving to the other row writes the edit.
        click_row(1);
        EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u'\n').toStdString();
        const QStringList after = raw_rows();
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after[0], QString::fromUtf8(c.written));
        EXPECT_EQ(after[1], before[1]);
        // Closes the section, points the store at another file and deletes this one, so the next
        // round starts from a new file.
        section.reset();
        store.open(dir.filePath(QStringLiteral("elsewhere.mdb")));
        QFile::remove(path);
    }
}

// A name longer than the box holds is shown cut and marked, and never written back cut
// unless the operator edits it.
TEST_F(StationListTest, ANameTooLongForTheBoxIsShownCutAndLeftAloneInTheFile)
{
    // Far more characters than the box can hold.
    const QString long_name = QString(40000, u'x');
    open_stations({station(long_name, 7000), station("Radio B", 8000)});
    QLineEdit* name = box("DB_Stationsname");
    // The shown text fills the box to its maximum length and ends in an ellipsis; the tooltip
    // gives the full length.
    EXPECT_EQ(name->text().size(), name->maxLength());
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << "marked as cut";
    EXPECT_TRUE(name->toolTip().contains(QStringLiteral("40000"))) << name->toolTip().toStdString();
    click_row(1);
    // Another row's short name clears the tooltip.
    EXPECT_TRUE(name->toolTip().isEmpty());
    click_row(0);
    // Closing the window would write any edit; the name was never edited.
    EXPECT_TRUE(window.close());
    const QString stored = file_records().front().Station;
    // The file keeps all 40000 characters.
    EXPECT_EQ(stored.size(), long_name.size());
    EXPECT_TRUE(stored == long_name);
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(StationListTest, AFrequencyThatIsNoNumberIsRefusedAndStaysInTheBox)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    // Not a number, so the write is refused.
    type_into("DB_Frequenz", QStringLiteral("70x0"));
    click_row(1);
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains(QStringLiteral("\"70x0\" ist keine Frequenz")));
    // The refused text stays in the box, and the row does not move.
    EXPECT_EQ(box("DB_Frequenz")->text(), "70x0");
    EXPECT_EQ(shown_station(), "Radio A");
    EXPECT_EQ(grid_row(), 0);
    // The file keeps the stored 7000.
    EXPECT_EQ(file_records().front(), station("Radio A", 7000));

    type_into("DB_Frequenz", QStringLiteral("7010"));
    // A valid frequency lets the move and the write go through.
    click_row(1);
    EXPECT_EQ(shown_station(), "Radio B");
    EXPECT_EQ(file_records().front(), station("Radio A", 7010));
}

class FailedWriteTest : public StationListTest, public ::testing::WithParamInterface<const char*> {};

// Leaving the box and the action that left it both try the write: one failure, one
// message. A changed edit that fails again is told again.
TEST_P(FailedWriteTest, IsReportedOnceForEachAction)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    // Two rounds with different bad texts, so each message can be told apart and counted.
    for (const char* frequency : {"70x0", "70y0"}) {
        // The name is typed after the frequency, so the focus leaves the frequency box before the
        // action.
        type_into("DB_Frequenz", QString::fromUtf8(frequency));
        type_into("DB_Stationsname", QStringLiteral("Radio A neu"));
        // The grid takes a row click; the other parameters are button names.
        if (QByteArray(GetParam()) == "Tabelle")
            click_row(1);
        else
            click(GetParam());
    }
    const QString told = prompter.errors.join(u'\n');
    // One error for each round, whichever way the box was left.
    EXPECT_EQ(prompter.errors.size(), 2) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("\"70x0\"")), 1);
    EXPECT_EQ(told.count(QStringLiteral("\"70y0\"")), 1);
    EXPECT_EQ(box("DB_Stationsname")->text(), "Radio A neu");
    // Neither edit reached the file.
    EXPECT_EQ(file_records().front(), station("Radio A", 7000));
}

INSTANTIATE_TEST_SUITE_P(GridNeuSuchen, FailedWriteTest, ::testing::Values("Tabelle", "newdate", "suchen"));

// When the edit cannot be written, closing asks whether to discard it: No keeps the
// window open with the texts, Yes closes and leaves the file as it was.
TEST_F(StationListTest, ClosingTheWindowWritesTheTypedEditOrOffersToDiscardIt)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    type_into("DB_Frequenz", QStringLiteral("70x0"));
    prompter.answer = false;
    // The edit cannot be written, so closing asks; No keeps the window open.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions[0].contains(QStringLiteral("\"70x0\" ist keine Frequenz")));
    EXPECT_TRUE(prompter.questions[0].contains(QStringLiteral("verwerfen"))) << prompter.questions[0].toStdString();
    // No is the default button.
    EXPECT_EQ(prompter.defaults[0], Prompter::Default::No) << "Enter keeps the edit";
    EXPECT_EQ(box("DB_Frequenz")->text(), "70x0");
    EXPECT_EQ(file_records().front(), station("Radio A", 7000));

    type_into("DB_Frequenz", QStringLiteral("7005"));
    type_into("DB_Stationsname", QStringLiteral("Radio A neu"));
    // A valid edit is written on close without asking.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(file_records().front(), station("Radio A neu", 7005));
    EXPECT_EQ(prompter.questions.size(), 1);

    // Shown again, so a third edit can be tried.
    window.show();
    type_into("DB_Frequenz", QStringLiteral("70x0"));
    prompter.answer = true;
    // Yes discards the bad edit and closes.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(prompter.questions.size(), 2);
    // Destroying the section writes nothing more; the file keeps the last good edit.
    section.reset();
    EXPECT_EQ(file_records().front(), station("Radio A neu", 7005));
    EXPECT_TRUE(prompter.errors.isEmpty());
}

TEST_F(StationListTest, AnEditIsWrittenWhenTheSectionGoesWithoutTheWindowClosing)
{
    open_stations({station("Radio A", 7000)});
    type_into("DB_Stationsname", QStringLiteral("Radio A neu"));
    // Destroying the section writes the pending edit, even though the window is never closed.
    section.reset();
    EXPECT_EQ(file_records().front(), station("Radio A neu", 7000));
}

TEST_F(StationListTest, BothSortButtonsShareOneToggleAndKeepTheCurrentStation)
{
    // Two stations share the name "Beta", so the sorts by name differ only in how they order
    // frequencies.
    open_stations({station("Beta", 9000), station("alpha", 6000), station("Beta", 7000)});
    click_row(2);
    click("QRGsort");
    // The first click sorts by falling frequency; Beta 7000, clicked before, is now row 1.
    EXPECT_EQ(column(1), QStringList({"9000,00", "7000,00", "6000,00"}));
    EXPECT_EQ(grid_row(), 1);
    click("stationsort");
    // Names compare without case, so "alpha" comes first; the two Betas follow by falling
    // frequency, and the current station moves with its row.
    EXPECT_EQ(column(1), QStringList({"6000,00", "9000,00", "7000,00"})) << "by name, falling frequency";
    EXPECT_EQ(grid_row(), 2);
    click("stationsort");
    // A second click on the name sort flips the frequency order to rising.
    EXPECT_EQ(column(1), QStringList({"6000,00", "7000,00", "9000,00"}));
    EXPECT_EQ(box("DB_Frequenz")->text(), "7000,00");
    // A re-sort does not count as a row change, so the list keeps following the receiver.
    EXPECT_TRUE(section->follows_receiver()) << "a re-sort is no row change";
}

// While another program locks the file a sort by name cannot read the names: the
// operator is told, the order stays, and the next click asks for the same sort again.
TEST_F(StationListTest, ASortTheLockedFileRefusesIsReportedAndTriedAgainByTheNextClick)
{
    open_stations({station("Beta", 9000), station("alpha", 6000), station("Beta", 7000)});
    {
        testing::OtherProgram other(path);
        // Another program holds an exclusive lock while the sort is clicked; it ends when that
        // scope closes.
        ASSERT_TRUE(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        click("stationsort");
    }
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].contains(QStringLiteral("gesperrt"))) << prompter.errors[0].toStdString();
    // The grid keeps the file's order.
    EXPECT_EQ(column(1), QStringList({"9000,00", "6000,00", "7000,00"}));

    click("stationsort");
    // The retry runs after the lock is gone, and it gives the same sort the failed click asked
    // for: by name, rising frequency.
    EXPECT_EQ(column(1), QStringList({"6000,00", "7000,00", "9000,00"})) << "by name, rising frequency";
    // No second error is raised.
    EXPECT_EQ(prompter.errors.size(), 1);
}

TEST_F(StationListTest, WithoutAStationFileTheReceiverSideGoesOn)
{
    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("no database");
    garbage.close();
    // The file is not a database, so opening fails, and the section is built over a store that is
    // not open.
    ASSERT_FALSE(store.open(path).ok);
    section = make_section(store, prompter);
    EXPECT_FALSE(grid()->isEnabled());
    // The frame's tip says there is no database.
    EXPECT_TRUE(get<QGroupBox>("Frame11")->toolTip().contains(QStringLiteral("keine Datenbank")));
    EXPECT_FALSE(get<QPushButton>("newdate")->isEnabled());

    ASSERT_TRUE(open_and_reach_level_phase());
    click("Zorvan_MOD_A3");
    loop.advance(3s);
    // The mode button still works on the receiver.
    EXPECT_EQ(sim.receiver.mode(), u'2');
}

// Two consoles on one file: the other console's change shows within a second, while
// nothing is being typed, on the station that was current.
TEST_F(StationListTest, AnotherProgramsChangeShowsWhenIdleKeepingTheCurrentStation)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000), station("Radio C", 9000)});
    click_row(1);
    // The other program renames the current station and deletes the one above it.
    ASSERT_TRUE(raw_sql(QStringLiteral("UPDATE zorvantab SET Station = 'Radio B2' WHERE QRG = 8000")).ok);
    ASSERT_TRUE(raw_sql(QStringLiteral("DELETE FROM zorvantab WHERE QRG = 7000")).ok);
    advance(999ms);
    // At 999 ms the grid has not looked again yet.
    EXPECT_EQ(column(0), QStringList({"Radio A", "Radio B", "Radio C"})) << "looked before a second passed";
    advance(1ms);
    // At one second it reloads: Radio A is gone, and the current station keeps its place under its
    // new name at row 0.
    EXPECT_EQ(column(0), QStringList({"Radio B2", "Radio C"}));
    EXPECT_EQ(shown_station(), "Radio B2");
    EXPECT_EQ(grid_row(), 0);

    // While the operator types, the list stays as it is; the edit is written, then the
    // other change shows.
    type_into("DB_Stationsname", "Radio B3");
    // A change made elsewhere while the name box is being typed in.
    ASSERT_TRUE(raw_sql(QStringLiteral("UPDATE zorvantab SET Station = 'Radio C2' WHERE QRG = 9000")).ok);
    advance(3s);
    // While typing goes on the grid does not reload, even after three seconds.
    EXPECT_EQ(column(0), QStringList({"Radio B2", "Radio C"}));
    leave_box();
    advance(1s);
    // Once the edit is written, the next reload shows it along with the other change.
    EXPECT_EQ(column(0), QStringList({"Radio B3", "Radio C2"}));
    // The two edits touched different stations, so no conflict question comes up.
    EXPECT_TRUE(prompter.choices.isEmpty());
}

// The operator renames "Radio B" while another program changes or deletes it.
struct ConflictCase {
    // The statement the other program runs.
    const char* other_program;
    // The index of the answer the fake prompter gives.
    int choice;
    const char* asked; // a word of the question
    // The rows the file should hold afterwards.
    std::vector<StationRecord> file;
};

// Lets gtest describe each case.
std::ostream& operator<<(std::ostream& out, const ConflictCase& c)
{
    return out << c.other_program << ", answer " << c.choice;
}

class EditConflictTest : public StationListTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(EditConflictTest, AsksBeforeWritingOverIt)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    click_row(1);
    type_into("DB_Stationsname", "Mein B");
    // The other program changes or deletes Radio B while its name is being edited here.
    ASSERT_TRUE(raw_sql(QString::fromUtf8(GetParam().other_program)).ok);
    prompter.choice = GetParam().choice;
    // Leaving the box tries the write and finds the row changed.
    leave_box();
    ASSERT_EQ(prompter.choices.size(), 1);
    EXPECT_TRUE(prompter.choices[0].contains(QString::fromUtf8(GetParam().asked))) << prompter.choices[0].toStdString();
    EXPECT_EQ(file_records(), GetParam().file);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u'\n').toStdString();
    EXPECT_EQ(column(0).size(), static_cast<int>(GetParam().file.size())) << "the grid shows the file";
}

const StationRecord other_b{QStringLiteral("Radio B"), 8000, QStringLiteral("4"), QStringLiteral("6")};
const StationRecord mine_b = station("Mein B", 8000);

// For a changed row, answers 0, 1 and 2 write the new name over the other change, keep the other
// version, or keep it and add the edit as a new station; for a deleted row, 0 stores the edit as
// new and 1 drops it.
INSTANTIATE_TEST_SUITE_P(
    KeepTakeOrStoreAsNew, EditConflictTest,
    ::testing::Values(
        ConflictCase{"UPDATE zorvantab SET M = '4' WHERE Station = 'Radio B'", 0, "geändert",
                     {station("Radio A", 7000), {QStringLiteral("Mein B"), 8000, QStringLiteral("4"), QStringLiteral("6")}}},
        ConflictCase{"UPDATE zorvantab SET M = '4' WHERE Station = 'Radio B'", 1, "geändert", {station("Radio A", 7000), other_b}},
        ConflictCase{"UPDATE zorvantab SET M = '4' WHERE Station = 'Radio B'", 2, "geändert",
                     {station("Radio A", 7000), other_b, mine_b}},
        ConflictCase{"DELETE FROM zorvantab WHERE Station = 'Radio B'", 0, "gelöscht", {station("Radio A", 7000), mine_b}},
        ConflictCase{"DELETE FROM zorvantab WHERE Station = 'Radio B'", 1, "gelöscht", {station("Radio A", 7000)}}));

// Console B deletes "Radio B" while it is edited here and adds "Radio C": the operator
// hears that it was deleted, and the first answer (once "Meine speichern") leaves Radio C
// as B wrote it.
TEST_F(StationListTest, AnEditOfAStationDeletedAndReplacedElsewhereLeavesTheNewStationAlone)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    click_row(1);
    type_into("DB_Stationsname", "Radio B neu");
    ASSERT_TRUE(raw_sql(QStringLiteral("DELETE FROM zorvantab WHERE Station = 'Radio B'")).ok);
    // The other program adds a new station after deleting Radio B.
    ASSERT_TRUE(raw_sql(QStringLiteral("INSERT INTO zorvantab (Station, QRG, M, B) VALUES ('Radio C', 9000, '4', '3')")).ok);
    // Answer 0, which stores the edit as a new row.
    prompter.choice = 0;
    leave_box();
    ASSERT_EQ(prompter.choices.size(), 1);
    EXPECT_TRUE(prompter.choices[0].contains(QStringLiteral("gelöscht"))) << prompter.choices[0].toStdString();
    const StationRecord radio_c{QStringLiteral("Radio C"), 9000, QStringLiteral("4"), QStringLiteral("3")};
    // Radio C stays as the other program wrote it, and the edit comes last as a new row.
    EXPECT_EQ(file_records(),
              (std::vector<StationRecord>{station("Radio A", 7000), radio_c, station("Radio B neu", 8000)}));
}

// A delete of a station another program changed meanwhile asks as an edit does.
TEST_F(StationListTest, DeletingAStationAnotherProgramChangedAsksFirst)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000)});
    click_row(1);
    ASSERT_TRUE(raw_sql(QStringLiteral("UPDATE zorvantab SET M = '4' WHERE Station = 'Radio B'")).ok);
    // Answer 1 does not delete, and the grid then shows the other change.
    prompter.choice = 1;
    click("deldate");
    ASSERT_EQ(prompter.choices.size(), 1);
    EXPECT_TRUE(prompter.choices[0].contains(QStringLiteral("geändert"))) << prompter.choices[0].toStdString();
    // The question offers to delete anyway.
    EXPECT_TRUE(prompter.choices[0].contains(QStringLiteral("Trotzdem löschen"))) << prompter.choices[0].toStdString();
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{station("Radio A", 7000), other_b}));
    EXPECT_EQ(box("DB_MOD")->text(), "4") << "the other change is shown";

    // Changed once more, so the next delete asks again.
    ASSERT_TRUE(raw_sql(QStringLiteral("UPDATE zorvantab SET M = '5' WHERE Station = 'Radio B'")).ok);
    // Answer 0 deletes anyway.
    prompter.choice = 0;
    click("deldate");
    EXPECT_EQ(prompter.choices.size(), 2);
    EXPECT_EQ(file_records(), (std::vector<StationRecord>{station("Radio A", 7000)}));
    EXPECT_EQ(column(0), QStringList{"Radio A"});
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(u'\n').toStdString();
}

// Rows A B C D; B is edited here (to stand after D) and deleted elsewhere; the operator
// clicks D and keeps the edit as a new station: D is current, and with the database
// active the receiver goes to D.
TEST_F(StationListTest, AClickAfterTheConflictQuestionLandsOnTheStationClicked)
{
    open_stations({station("Radio A", 7000), station("Radio B", 8000), station("Radio C", 9000),
                   station("Radio D", 9450)});
    click("DB_AKTIV");
    ASSERT_TRUE(open_and_reach_level_phase());
    click_row(1);
    loop.advance(3s);
    // At 9500 the edited station would sort after Radio D at 9450.
    type_into("DB_Frequenz", "9500");
    type_into("DB_Stationsname", "Mein B");
    ASSERT_TRUE(raw_sql(QStringLiteral("DELETE FROM zorvantab WHERE Station = 'Radio B'")).ok);
    // Keeps the edit as a new station.
    prompter.choice = 0;
    click_row(3);
    // Handles what is left over from the question and the click before checking.
    QApplication::processEvents();
    ASSERT_EQ(prompter.choices.size(), 1);
    ASSERT_TRUE(prompter.choices[0].startsWith(QStringLiteral("Station geändert|")));
    loop.advance(3s);
    // Although the rows shift, the station clicked ends up current.
    EXPECT_EQ(shown_station(), "Radio D");
    ASSERT_GE(grid_row(), 0);
    EXPECT_EQ(column(0).at(grid_row()), "Radio D");
    // 9450 kHz is Radio D's frequency.
    EXPECT_EQ(sim.receiver.frequency_khz(), 9450.0);
    // The edit was added as a new station.
    EXPECT_EQ(file_records().back(), station("Mein B", 9500));
}

// Whatever kept the station file from opening, the reason can be seen and heard: in
// short in the name box, in full in the frame's tip and the grid's description.
TEST_F(StationListTest, WhyTheStationFileIsNotOpenCanBeSeenAndHeard)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* in_short;
    };
    // The four reasons: a file that is not a database, an old-format Jet file, an empty file, and
    // a folder in the file's place.
    const std::vector<Case> cases{
        {"no database", [&] { testing::write_file(path, "no database"); }, "keine Datenbank"},
        {"old Jet file", [&] { QFile::copy(QStringLiteral(ZORVAN_TEST_DATA "/DateTestDatabase.mdb"), path); },
         "altes Jet-Format"},
        {"empty", [&] { testing::write_file(path, {}); }, "leer (0 Byte)"},
        {"folder", [&] { QDir(dir.path()).mkdir(QStringLiteral("zorvan.mdb")); }, "ein Verzeichnis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round drops the section and clears the file or folder the last round left.
        section.reset();
        QFile::remove(path);
        QDir(dir.path()).rmdir(QStringLiteral("zorvan.mdb"));
        c.make();
        ASSERT_FALSE(store.open(path).ok);
        section = make_section(store, prompter);
        const QString placeholder = box("DB_Stationsname")->placeholderText();
        // The short reason goes into the name box's placeholder.
        EXPECT_EQ(placeholder, QStringLiteral("Stationsdatei nicht geöffnet: ") + QString::fromUtf8(c.in_short));
        EXPECT_EQ(get<QGroupBox>("Frame11")->toolTip(), store.open_error());
        // The frame stays enabled, because a disabled frame shows no tip.
        EXPECT_TRUE(get<QGroupBox>("Frame11")->isEnabled()) << "a disabled frame shows no tip";
        EXPECT_EQ(grid()->accessibleDescription(), store.open_error());
        // The full reason names the file.
        EXPECT_TRUE(store.open_error().contains(QStringLiteral("zorvan.mdb")));
    }
}

// A zero-byte file at start: the operator is asked; No leaves it and says why the list
// is empty, Yes makes a new station file of it.
TEST_F(StationListTest, AStationFileOfZeroBytesIsOnlyReplacedWhenTheOperatorSaysSo)
{
    const QString previous = QDir::currentPath();
    // With an empty path the open looks in the working folder, so the zero-byte file is put there.
    QDir::setCurrent(dir.path());
    testing::write_file(path, {});
    QStringList problems;
    prompter.answer = false;
    // No leaves the file as it is and the open fails.
    EXPECT_FALSE(open_station_file(store, {}, problems, &prompter).status.ok);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions[0].contains(QStringLiteral("leer (0 Byte)"))) << prompter.questions[0].toStdString();
    // No is the default button, and the box carries the question icon.
    EXPECT_EQ(prompter.defaults, std::vector{Prompter::Default::No});
    EXPECT_EQ(prompter.icons, std::vector{Prompter::Icon::Question});
    EXPECT_EQ(QFileInfo(path).size(), 0);
    section = make_section(store, prompter);
    EXPECT_TRUE(box("DB_Stationsname")->placeholderText().contains(QStringLiteral("leer (0 Byte)")));
    // The frame's tip explains why the list is empty.
    EXPECT_TRUE(get<QGroupBox>("Frame11")->toolTip().contains(QStringLiteral("schiefgegangen")));
    section.reset();

    prompter.answer = true;
    // Yes makes a new, empty station file in place of the zero-byte one.
    EXPECT_TRUE(open_station_file(store, {}, problems, &prompter).status.ok);
    EXPECT_TRUE(store.is_open());
    // Goes back to the previous working folder before the file is checked.
    QDir::setCurrent(previous);
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_TRUE(file_records().empty());
}

// A damaged file is only read: the window's writes are refused with what to do.
TEST_F(StationListTest, ADamagedFileTakesNoEditAndSaysHowToSaveTheRest)
{
    std::vector<StationRecord> many;
    // 3000 stations give the file enough size that cutting 1000 bytes from its end damages it and
    // still lets it open.
    for (int i = 0; i < 3000; ++i)
        many.push_back(station(QStringLiteral("Radio %1").arg(i), 7000 + i));
    {
        StationStore writer;
        ASSERT_TRUE(writer.open(path).ok);
        ASSERT_TRUE(writer.append(many).ok);
    }
    QFile file(path);
    // Cuts the last 1000 bytes off the file.
    ASSERT_TRUE(file.resize(file.size() - 1000));
    // A copy of the damaged bytes, to check later that nothing wrote to the file.
    const QByteArray damaged = testing::read_file(path);
    ASSERT_TRUE(store.open(path).ok);
    section = make_section(store, prompter);
    // The damage found on opening makes the name box read-only.
    EXPECT_TRUE(box("DB_Stationsname")->isReadOnly());
    click("newdate");
    ASSERT_EQ(prompter.errors.size(), 1);
    // The refusal names exporting as the way to keep the rest.
    EXPECT_TRUE(prompter.errors[0].contains(QStringLiteral("Exportieren"))) << prompter.errors[0].toStdString();
    // Two seconds covers the one-second reload seen earlier.
    advance(2s);
    EXPECT_EQ(prompter.errors.size(), 1) << "the damage the open found is not told again";
    section.reset();
    // Even after the section is gone the file's bytes are unchanged.
    EXPECT_EQ(testing::read_file(path), damaged);
}

} // namespace
} // namespace zorvan
