// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zorvan {
namespace {

// Seconds of silence the loop runs after the base settle, so the watchdog has counted something
// that a restart would visibly reset.
constexpr int silent_ticks = 5;

// This settle hides the base one, so every settle() in these tests also leaves `silent` holding
// the watchdog's count.
class PanelCommandsTest : public PanelTest {
protected:
    // A command queued earlier and sent, and the watchdog counting the closed line's silence.
    void settle()
    {
        PanelTest::settle();
        // The base settle ends with the port closed, so these seconds pass with no traffic on the
        // line.
        loop.advance(std::chrono::seconds(silent_ticks));
        // Rows that do not restart the watchdog expect exactly this count afterwards.
        silent = probe().silence_ticks();
    }

    // Stays 0 until the first settle().
    int silent = 0;

    // Picks an item from the open list, as the operator does.
    void choose(QComboBox* list, const QString& item)
    {
        // Going through the popup and Return is the operator's path; setCurrentIndex alone queues
        // nothing, as AListRunsWhenAnItemIsChosenNotWhenTheProgramSetsIt shows.
        list->showPopup();
        list->view()->setCurrentIndex(list->model()->index(list->findText(item), 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
    }

    void operate(const char* name, const char* choice)
    {
        // qobject_cast yields nullptr for any control that is not a list, so buttons get a click
        // and their `choice` is ignored.
        if (auto* list = qobject_cast<QComboBox*>(get(name)))
            choose(list, QString::fromUtf8(choice));
        else
            QTest::mouseClick(get(name), Qt::LeftButton);
    }
};

TEST_F(PanelCommandsTest, EachKeyQueuesItsCommandRestartsTheWatchdogAndMovesTheFocus)
{
    struct Row {
        const char* control;
        const char* channel;
        const char* qrg;
        const char* choice;
        const char* command; // nullptr: nothing new queued
        const char* focus;
        bool restarts_watchdog;
    };
    // For example, CH_PLUS on "41" calls 42 and on "99" wraps to 1, and CH_MINUS on "1" or "4.5"
    // gives 99. A non-number such as "Kanal" counts as empty. ENTER sends "9450,5" with its comma
    // as typed.
    const Row rows[] = {
        {"Zorvan_MOD_A1", "", "", "", "D01m1C01", "ENTER", true},
        {"Zorvan_MOD_A3", "", "", "", "D01m2C01", "ENTER", true},
        {"Zorvan_MOD_R3", "", "", "", "D01m3C01", "ENTER", true},
        {"Zorvan_MOD_J3", "", "", "", "D01m4C01", "ENTER", true},
        {"Zorvan_MOD_Br8", "", "", "", "D01m5C01", "ENTER", true},
        {"Zorvan_MOD_B8", "", "", "", "D01m6C01", "ENTER", true},
        {"Zorvan_MOD_F0", "", "", "", "D01m7C01", "ENTER", true},
        {"Zorvan_MOD_Fu", "", "", "", "D01m8C01", "ENTER", true},
        {"zorvan_150HZ", "", "", "", "D01b1C01", "ENTER", true},
        {"Zorvan_400HZ", "", "", "", "D01b2C01", "ENTER", true},
        {"Zorvan_750HZ", "", "", "", "D01b3C01", "ENTER", true},
        {"Zorvan_1750HZ", "", "", "", "D01b4C01", "ENTER", true},
        {"Zorvan_3100HZ", "", "", "", "D01b5C01", "ENTER", true},
        {"Zorvan_6000HZ", "", "", "", "D01b6C01", "ENTER", true},
        {"Zorvan_USB3K", "", "", "", "D01b7C01", "ENTER", true},
        {"Zorvan_LSB3K", "", "", "", "D01b8C01", "Zorvan_LSB3K", true},
        {"up", "", "", "", "D01+C01", "ENTER", false},
        {"down", "", "", "", "D01-C01", "ENTER", true},
        {"Step", "", "", "0.01", "D01d0.01eC01", "ENTER", true},
        {"Step", "", "", "10.00", "D01d10.00eC01", "ENTER", true},
        {"Regelung", "", "", "Hand", "D01g5eC01", "ENTER", true},
        {"Regelung", "", "", "Hand/Langsam", "D01g4eC01", "ENTER", true},
        {"Regelung", "", "", "Hand/Schnell", "D01g3eC01", "ENTER", true},
        {"Regelung", "", "", "Langsam", "D01g2eC01", "ENTER", true},
        {"Regelung", "", "", "Schnell", "D01g1eC01", "ENTER", true},
        {"Call", "", "", "", "D01ceC01", "ENTER", true},
        {"Call", "12", "", "", "D01c12eC01", "ENTER", true},
        {"Store", "", "", "", "D01seC01", "ENTER", true},
        {"Store", "7", "", "", "D01s7eC01", "ENTER", true},
        {"Call98", "5", "", "", "D01c98eC01", "ENTER", true},
        {"Call99", "", "", "", "D01c99eC01", "ENTER", true},
        {"CH_PLUS", "", "", "", "D01c2eC01", "ENTER", true},
        {"CH_PLUS", "41", "", "", "D01c42eC01", "ENTER", true},
        {"CH_PLUS", "99", "", "", "D01c1eC01", "ENTER", true},
        {"CH_PLUS", "Kanal", "", "", "D01c2eC01", "ENTER", true},
        {"CH_MINUS", "", "", "", "D01c99eC01", "ENTER", true},
        {"CH_MINUS", "1", "", "", "D01c99eC01", "ENTER", true},
        {"CH_MINUS", "50", "", "", "D01c49eC01", "ENTER", true},
        {"CH_MINUS", "4.5", "", "", "D01c99eC01", "ENTER", true},
        {"ENTER", "", "", "", "D01feC01", "ENTER", true},
        {"ENTER", "", "9450,5", "", "D01f9450,5eC01", "ENTER", true},
        {"dummybutton1_1", "", "", "", nullptr, "ENTER", false},
        {"dummybutton1_2", "", "", "", nullptr, "ENTER", false},
    };
    // Focus starts on Store each time, so `focus` proves a move; only LSB3K keeps the focus on
    // itself.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.control) + " channel '" + row.channel + "' qrg '" + row.qrg + "' " + row.choice);
        get("Store")->setFocus();
        // The boxes are filled before settle(), so any command a channel change queues is sent by
        // settle(). Only the control's own command can then be pending.
        channel()->setText(QString::fromUtf8(row.channel));
        qrg()->setText(QString::fromUtf8(row.qrg));
        settle();
        operate(row.control, row.choice);
        // With nothing new queued, the last command is still `earlier`, the D01m3C01 that
        // settle()'s set_mode(3) produced.
        EXPECT_EQ(probe().next_command(), row.command ? QString::fromUtf8(row.command) : earlier);
        EXPECT_EQ(probe().command_pending(), row.command != nullptr);
        // ASSERT stops the loop here, since with no counted silence the restart check below could
        // not tell a restart from an untouched watchdog.
        ASSERT_GT(silent, 0);
        // A restart resets the count to 0; "up" and the dummy buttons leave it at `silent`.
        EXPECT_EQ(probe().silence_ticks(), row.restarts_watchdog ? 0 : silent);
        EXPECT_TRUE(probe().watchdog_running());
        EXPECT_EQ(focused(), QString::fromUtf8(row.focus));
    }
}

TEST_F(PanelCommandsTest, ChannelKeysLeaveTheChannelTheyCallInTheBox)
{
    const struct {
        const char* control;
        const char* before;
        const char* after;
    } rows[] = {
        {"CH_PLUS", "", "2"}, {"CH_PLUS", "99", "1"}, {"CH_MINUS", "1", "99"}, {"CH_MINUS", "x", "99"},
        {"Call98", "", "98"}, {"Call99", "3", "99"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.control) + " '" + row.before + "'");
        // No settle here, only the box text matters; "x" counts like an empty box, so CH_MINUS
        // calls 99.
        channel()->setText(QString::fromUtf8(row.before));
        QTest::mouseClick(get(row.control), Qt::LeftButton);
        EXPECT_EQ(channel()->text(), QString::fromUtf8(row.after));
    }
}

TEST_F(PanelCommandsTest, EnterSendsTheFrequencyAsTypedAndEmptiesTheEntry)
{
    qrg()->setText(QStringLiteral("14.5"));
    ASSERT_FALSE(probe().transmitting());
    // Taken before the click, so the check below shows the click leaves sending() unchanged.
    const QString sending = probe().sending();
    QTest::mouseClick(get("ENTER"), Qt::LeftButton);
    // The frequency goes out as typed, "14.5", without padding to two decimals.
    EXPECT_EQ(probe().next_command(), QStringLiteral("D01f14.5eC01"));
    EXPECT_EQ(qrg()->text(), QString());
    EXPECT_TRUE(probe().transmitting());
    EXPECT_EQ(probe().sending(), sending);
}

TEST_F(PanelCommandsTest, AChannelChangeSendsTheLastCommandAgain)
{
    settle();
    // Only a change of text, with no key pressed, re-queues the last command and restarts the
    // watchdog.
    channel()->setText(QStringLiteral("42"));
    EXPECT_EQ(probe().next_command(), earlier);
    EXPECT_TRUE(probe().command_pending());
    EXPECT_EQ(probe().silence_ticks(), 0);

    // Clicking into the box that holds text empties it, which is a change too.
    settle();
    // The box holds "42" from above, so this click empties it.
    QTest::mouseClick(channel(), Qt::LeftButton);
    EXPECT_TRUE(window.flags().channel_focus);
    EXPECT_EQ(channel()->text(), QString());
    EXPECT_EQ(probe().next_command(), earlier);
    EXPECT_TRUE(probe().command_pending());

    // Into an empty box: no change, nothing queued.
    QTest::mouseClick(get("Zorvan_MOD_A1"), Qt::LeftButton);
    EXPECT_FALSE(window.flags().channel_focus);
    settle();
    // The box is already empty, so the click changes no text, and settle() left nothing pending.
    QTest::mouseClick(channel(), Qt::LeftButton);
    EXPECT_FALSE(probe().command_pending());
}

TEST_F(PanelCommandsTest, TheFrequencyEntryFlagsItsFocus)
{
    QTest::mouseClick(qrg(), Qt::LeftButton);
    EXPECT_TRUE(window.flags().qrg_focus);
    EXPECT_FALSE(window.flags().channel_focus);
    // The two focus flags are never set together: entering one box clears the other's.
    QTest::mouseClick(channel(), Qt::LeftButton);
    EXPECT_FALSE(window.flags().qrg_focus);
    EXPECT_TRUE(window.flags().channel_focus);
}

TEST_F(PanelCommandsTest, AListRunsWhenAnItemIsChosenNotWhenTheProgramSetsIt)
{
    auto* step = get<QComboBox>("Step");
    settle();
    // Index 3 is set by the program; settle() just before means any pending command would come
    // from this call.
    step->setCurrentIndex(3);
    EXPECT_FALSE(probe().command_pending());
    EXPECT_EQ(probe().next_command(), earlier);

    choose(step, QStringLiteral("0.25"));
    EXPECT_EQ(probe().next_command(), QStringLiteral("D01d0.25eC01"));
    // Sends and clears the 0.25 command, so the pending command after the repeat is a new one.
    settle();
    choose(step, QStringLiteral("0.25")); // the same item again
    EXPECT_EQ(probe().next_command(), QStringLiteral("D01d0.25eC01"));
    EXPECT_TRUE(probe().command_pending());
}

TEST_F(PanelCommandsTest, ThePortSwitchOpensAndClosesTheLineAndShowsItInItsColour)
{
    auto* port_switch = get("RS232_switch");
    // The first click opens the line; the next one closes it. The button colour differs between
    // the two states.
    QTest::mouseClick(port_switch, Qt::LeftButton);
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(port_switch->palette().color(QPalette::Button), QColor(0xC0, 0x00, 0x00));
    // Opening the line moves the focus to ENTER.
    EXPECT_EQ(focused(), QStringLiteral("ENTER"));
    QTest::mouseClick(port_switch, Qt::LeftButton);
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(port_switch->palette().color(QPalette::Button), QColor(0xC0, 0xFF, 0xC0));
}

} // namespace
} // namespace zorvan
