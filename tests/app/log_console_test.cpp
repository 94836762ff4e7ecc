// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_in_folder.h"
#include "frame_fields.h"
#include "link_probe.h"

#include <QLineEdit>

namespace zorvan {
namespace {

// Opens the port and collects entries made from the receiver's state, which the tests compare with
// the link's last frame.
class LogConsoleTest : public ConsoleInFolderTest {
protected:
    // Opens the port and runs until the console has read a few levels after a frame.
    void receive()
    {
        console->open_port();
        int levels = 0;
        // The connection handle is kept so it can be dropped before `levels` goes out of scope,
        // since the lambda refers to that local.
        const auto counting =
            QObject::connect(&console->receiver().link(), &ReceiverLink::level_read, [&levels] { ++levels; });
        // Up to 20,000 one-millisecond steps of the virtual loop, stopping after three levels.
        for (int ms = 0; ms < 20'000 && levels < 3; ++ms)
            loop.advance(std::chrono::milliseconds(1));
        QObject::disconnect(counting);
        ASSERT_GE(levels, 3);
        // An entry takes its frequency and mode from the last frame, so a frame must have arrived
        // before Ctrl+L is pressed.
        ASSERT_TRUE(console->receiver().link().last_frame());
    }

    std::vector<LogEntry> entries()
    {
        std::vector<LogEntry> held;
        // Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(LogStore(console->store()).load(held).ok);
        return held;
    }
};

TEST_F(LogConsoleTest, CtrlLFromAnyWindowMakesAnEntryFromTheReceiverAndSendsItNoKey)
{
    start(QStringLiteral("[RS232]\nCOMMPORT=1\n"));
    receive();
    LogWindow& logbuch = console->log_window();
    EXPECT_FALSE(logbuch.isVisible());
    QTest::keyClick(console->window().windowHandle(), Qt::Key_L, Qt::ControlModifier);
    // Ctrl+L is handled by the console, so nothing may be queued for the receiver.
    EXPECT_FALSE(LinkProbe(console->receiver().link()).command_pending()) << "Ctrl+L queues no key";
    ASSERT_TRUE(logbuch.isVisible());
    std::vector<LogEntry> made = entries();
    ASSERT_EQ(made.size(), 1U);
    const StatusFrame& frame = *console->receiver().link().last_frame();
    // The frame carries hertz and the entry stores tens of hertz, so the expected value goes
    // through the same frequency_10hz conversion.
    EXPECT_EQ(made.front().frequency_10hz, frequency_10hz(frame.frequency_hz));
    EXPECT_EQ(made.front().mode, key_digit(frame.mode_digit));
    EXPECT_TRUE(made.front().level);

    // The scan window must be exposed and active before its own key event can count as coming from
    // a side window.
    console->scan_window().toggle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console->scan_window()));
    console->scan_window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console->scan_window()));
    QTest::keyClick(console->scan_window().windowHandle(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(entries().size(), 2U) << "Ctrl+L in a side window too";
}

TEST_F(LogConsoleTest, F10OpensTheLogAndTheConsoleDoesNotCloseOverAHalfTypedEntry)
{
    start(QStringLiteral("[RS232]\nCOMMPORT=1\n"));
    QTest::keyClick(console->window().windowHandle(), Qt::Key_F10);
    LogWindow& logbuch = console->log_window();
    ASSERT_TRUE(logbuch.isVisible());
    EXPECT_EQ(logbuch.windowTitle(), QStringLiteral("Logbuch"));
    // Starts an entry and half-types its SINPO field, leaving unsaved text for the close check
    // below.
    logbuch.make_entry();
    auto* sinpo = logbuch.findChild<QLineEdit*>(QStringLiteral("SINPO"));
    ASSERT_NE(sinpo, nullptr);
    sinpo->setText(QStringLiteral("4544"));
    // Choice 0 answers the close prompt by staying, so close() returns false, the window stays up,
    // and exactly one prompt is recorded.
    prompter.choice = 0; // keep editing
    EXPECT_FALSE(console->window().close());
    EXPECT_TRUE(console->window().isVisible());
    ASSERT_EQ(prompter.choices.size(), 1);
    sinpo->setText(QStringLiteral("45444"));
    EXPECT_TRUE(console->window().close());
    ASSERT_EQ(entries().size(), 1U);
    // One entry is stored, and it holds the text typed last, "45444", not the earlier "4544".
    EXPECT_EQ(entries().front().sinpo, QStringLiteral("45444")) << "written as the console closed";
}

} // namespace
} // namespace zorvan
