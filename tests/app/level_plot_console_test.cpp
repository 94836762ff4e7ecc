// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_in_folder.h"
#include "link_probe.h"

#include <QLineEdit>
#include <QScreen>

#include <functional>

namespace zorvan {
namespace {

// Formats a rectangle as "x, y, w x h" so that a failed containment check prints both geometries
// readably. For example, QRect(0, 0, 800, 600) gives "0, 0, 800 x 600".
std::string text(const QRect& rect)
{
    return QStringLiteral("%1, %2, %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// Adds two helpers to ConsoleInFolderTest: one drives the virtual loop until the receiver link
// reports levels, the other reads back a file that the console wrote into the test folder through
// path().
class LevelPlotConsoleTest : public ConsoleInFolderTest {
protected:
    // Opens the port and runs until the console has read `count` levels.
    void read_levels(int count)
    {
        console->open_port();
        int levels = 0;
        // Counts every level_read the link emits while the loop below advances. The lambda holds
        // the local counter by reference.
        QObject::connect(&console->receiver().link(), &ReceiverLink::level_read, [&levels] { ++levels; });
        // Advances the virtual loop one millisecond per step, for at most 20,000 steps (20 s of
        // loop time). It stops as soon as `count` levels have arrived, and the assertion after it
        // fails the test if the cap came first.
        for (int ms = 0; ms < 20'000 && levels < count; ++ms)
            loop.advance(std::chrono::milliseconds(1));
        ASSERT_GE(levels, count);
    }

    QByteArray log_text(const QString& name) const
    {
        QFile file(path(name));
        // A file that cannot be opened, such as a log that was never created, reads as an empty
        // array rather than failing here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(LevelPlotConsoleTest, F9OpensAndClosesThePlotWithoutTouchingTheKeys)
{
    start(QStringLiteral("[RS232]\nCOMMPORT=1\n"));
    LevelPlotWindow& plot = console->plot_window();
    auto* qrg = console->window().findChild<QLineEdit*>(QStringLiteral("QRG"));
    // The plot starts hidden, so the first F9 must show it.
    EXPECT_FALSE(plot.isVisible());

    QTest::keyClick(console->window().windowHandle(), Qt::Key_F9);
    EXPECT_TRUE(plot.isVisible());
    EXPECT_EQ(plot.windowTitle(), QStringLiteral("Pegelverlauf"));
    // No pending command on the link shows that F9 was handled by the console itself and not
    // passed on to the receiver as a key.
    EXPECT_FALSE(LinkProbe(console->receiver().link()).command_pending()) << "F9 queues no command";
    EXPECT_TRUE(qrg->text().isEmpty());

    // From the main window and from the plot window itself.
    QTest::keyClick(console->window().windowHandle(), Qt::Key_F9);
    EXPECT_FALSE(plot.isVisible());
    console->plot_window().toggle();
    // The plot must be exposed before a key can be sent to it directly, which is why the test
    // waits after toggle().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QTest::keyClick(&plot, Qt::Key_F9);
    EXPECT_FALSE(plot.isVisible());

    // The key table still works after it: keypad digits go into the frequency entry.
    console->window().activateWindow();
    // The keypad digit below must reach the main window's key table, so that window has to be
    // active again after the plot took focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console->window()));
    // With KeypadModifier the 5 counts as a keypad digit, which the key table routes into the QRG
    // entry.
    QTest::keyClick(console->window().windowHandle(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(qrg->text(), QStringLiteral("5"));
    EXPECT_FALSE(plot.isVisible());
}

// Each window beside the main window opens wholly on the main window's screen, and again
// after the main window moved; one the operator moved stays where it was put.
TEST_F(LevelPlotConsoleTest, SideWindowsOpenOnTheScreenAndStayWhereTheOperatorPutsThem)
{
    start(QStringLiteral("[RS232]\nCOMMPORT=1\n"));
    Ulmat& main = console->window();
    const QRect screen = main.screen()->availableGeometry();
    struct Side {
        QWidget& window;
        std::function<void()> toggle;
    };
    // Each side window is paired with its own toggle. The same placement checks then run on the
    // plot, schedule and scan windows in turn.
    for (const Side& side : {Side{console->plot_window(), [this] { console->plot_window().toggle(); }},
                             Side{console->schedule_window(), [this] { console->schedule_window().toggle(); }},
                             Side{console->scan_window(), [this] { console->scan_window().toggle(); }}}) {
        SCOPED_TRACE(side.window.windowTitle().toStdString());
        // Puts the main window back at the screen's corner before each window, so every first
        // placement starts from the same place.
        main.move(screen.topLeft());
        side.toggle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&side.window));
        EXPECT_TRUE(screen.contains(side.window.frameGeometry())) << text(side.window.frameGeometry()) << " on " << text(screen);
        // Remembers where the window first opened, so that a reopening after the main window moves
        // by (30, 50) can be shown to land elsewhere.
        const QPoint first = side.window.pos();
        side.toggle();

        main.move(screen.topLeft() + QPoint(30, 50));
        side.toggle();
        EXPECT_TRUE(screen.contains(side.window.frameGeometry())) << text(side.window.frameGeometry()) << " on " << text(screen);
        EXPECT_NE(side.window.pos(), first) << "placed anew beside the main window that moved";

        // A position the operator chose, 12 right and 7 down from the screen's corner. It must
        // survive closing, moving the main window back and reopening.
        const QPoint put = screen.topLeft() + QPoint(12, 7);
        side.window.move(put);
        side.toggle();
        main.move(screen.topLeft());
        side.toggle();
        EXPECT_EQ(side.window.pos(), put);
        // Closes the window so the next side window starts with this one hidden.
        side.toggle();
    }
}

TEST_F(LevelPlotConsoleTest, SettingsFileNamesTheLevelLog)
{
    // The [Log] Pegel key names a CSV inside the test folder. This is the settings route to a
    // level log.
    start(QStringLiteral("[Log]\nPegel=%1\n").arg(path(QStringLiteral("pegel.csv"))));
    read_levels(10);
    ASSERT_NE(console->level_log(), nullptr);
    // Flushing makes the written rows reach the file before log_text reads it.
    console->level_log()->flush();
    const QList<QByteArray> lines = log_text(QStringLiteral("pegel.csv")).split('\n');
    EXPECT_EQ(lines.front(), "utc,frequency_khz,mode,bandwidth,level_dbuv");
    // Expects the header, ten level rows, and the empty piece that splitting leaves after the
    // final newline. For example, "h\na\n" splits into "h", "a" and "".
    EXPECT_GE(lines.size(), 1 + 10 + 1);
}

TEST_F(LevelPlotConsoleTest, CommandLineLogWinsOverTheSettings)
{
    CommandLine command;
    command.level_log = path(QStringLiteral("von_hand.csv"));
    // Both the command line and the settings file name a log, and only the command line's file may
    // be written.
    start(QStringLiteral("[Log]\nPegel=%1\n").arg(path(QStringLiteral("pegel.csv"))), command);
    read_levels(3);
    console->level_log()->flush();
    EXPECT_FALSE(log_text(QStringLiteral("von_hand.csv")).isEmpty());
    // The file named in the settings is never even created.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("pegel.csv"))));
}

TEST_F(LevelPlotConsoleTest, NoLogUnlessOneIsNamed)
{
    start(QStringLiteral("[RS232]\nCOMMPORT=1\n"));
    // Neither the settings nor the command line names a log, so the console keeps no log object at
    // all.
    EXPECT_EQ(console->level_log(), nullptr);
}

} // namespace
} // namespace zorvan
