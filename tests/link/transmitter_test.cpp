// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_probe.h"
#include "protocol.h"
#include "receiver.h"
#include "simulated_line.h"
#include "virtual_event_loop.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

using namespace std::chrono_literals;

// The transmitter over an open line with nobody behind it: what goes out is the status
// request when CTS rises and, with no answer, the command queued, which the watchdog
// sends two ticks after the key that queued it.
class Transmitter : public ::testing::Test {
protected:
    Transmitter() { control.switch_port(); }

    // Raises CTS and lets the status request go out unanswered.
    void raise_cts()
    {
        line.set_cts(true);
        loop.advance(100ms);
        ASSERT_EQ(line.sent_text(), QByteArray("C01"));
    }

    // What went out after `text` was typed into the frequency entry.
    QByteArray sent_for_frequency(const QString& text)
    {
        line.clear_sent();
        control.tune(text);
        loop.advance(2500ms);
        return line.sent_text();
    }

    std::vector<std::chrono::milliseconds> write_times() const
    {
        std::vector<std::chrono::milliseconds> times;
        for (const auto& sent : line.sent())
            times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(sent.at));
        return times;
    }

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    Receiver receiver{line, loop};
    ReceiverControl& control = receiver.control();
    LinkProbe probe{receiver.link()};
};

TEST_F(Transmitter, SendsOneCharacterPerTickAndStopsAfterTheLast)
{
    line.set_cts(true);
    loop.advance(100ms);
    EXPECT_EQ(line.sent_text(), QByteArray("C01"));
    EXPECT_EQ(write_times(), (std::vector<std::chrono::milliseconds>{10ms, 20ms, 30ms}));
    EXPECT_FALSE(probe.transmitting());
    EXPECT_TRUE(probe.sending().isEmpty());
}

TEST_F(Transmitter, FollowsTheConfiguredPacing)
{
    control.set_send_interval(25ms);
    line.set_cts(true);
    loop.advance(24ms);
    EXPECT_TRUE(line.sent_text().isEmpty());
    loop.advance(1ms);
    EXPECT_EQ(line.sent_text(), QByteArray("C"));
}

TEST_F(Transmitter, SendsCommasAsPoints)
{
    raise_cts();
    const std::pair<const char*, const char*> cases[] = {
        {"9450,5", "D01f9450.5eC01"},
        {",", "D01f.eC01"},
        {",,", "D01f..eC01"},
        {"9450.5", "D01f9450.5eC01"},
    };
    for (const auto& [text, wire] : cases)
        EXPECT_EQ(sent_for_frequency(QString::fromLatin1(text)), QByteArray(wire)) << text;
}

TEST_F(Transmitter, SendsCharactersTheLineCannotCarryAsQuestionMarks)
{
    raise_cts();
    // Latin-1 goes out byte for byte; anything above it must not become a NUL.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("9450\u20ac"), QByteArray("D01f9450?eC01")},
        {QStringLiteral("\u03a9"), QByteArray("D01f?eC01")},
        {QStringLiteral("\u0100"), QByteArray("D01f?eC01")},
        {QStringLiteral("\u00e9\u00ff"), QByteArray("D01f\xe9\xff" "eC01")},
    };
    for (const auto& [text, wire] : cases)
        EXPECT_EQ(sent_for_frequency(text), wire) << text.toStdString();
}

TEST_F(Transmitter, ClosingMidTextHoldsThePlaceButTheReopenedLineGetsNoneOfIt)
{
    raise_cts();
    line.clear_sent();
    control.set_mode(1);
    loop.advance(2000ms + 30ms);
    ASSERT_EQ(line.sent_text(), QByteArray("D01"));

    control.switch_port();
    loop.advance(100ms);
    EXPECT_EQ(line.sent_text(), QByteArray("D01"));
    EXPECT_EQ(probe.sending(), QStringLiteral("D01m1C01"));
    EXPECT_TRUE(probe.transmitting());

    // The rest of a text cut off by the close would reach the receiver as a command
    // it never began: the reopened line only asks for the status, when the watchdog fires.
    line.clear_sent();
    control.switch_port();
    EXPECT_FALSE(probe.transmitting());
    loop.advance(2100ms);
    EXPECT_EQ(line.sent_text(), QByteArray("C01"));
}

TEST_F(Transmitter, StallsWhenStartedWithNothingToSend)
{
    control.start_sending();
    loop.advance(100ms);
    EXPECT_TRUE(line.sent_text().isEmpty());
    EXPECT_TRUE(probe.transmitting());

    // A text started later goes out on the transmitter's ticks.
    line.set_cts(true);
    loop.advance(30ms);
    EXPECT_EQ(line.sent_text(), QByteArray("C01"));
}

TEST_F(Transmitter, NewTextReplacesTheOneUnderWay)
{
    raise_cts();
    line.clear_sent();
    control.step_down();
    loop.advance(2000ms + 20ms);
    ASSERT_EQ(line.sent_text(), QByteArray("D0"));
    // CTS falls and rises again: the status request takes over from the step.
    line.set_cts(false);
    line.set_cts(true);
    loop.advance(100ms);
    EXPECT_EQ(line.sent_text(), QByteArray("D0C01"));
}

} // namespace
} // namespace zorvan
