// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zorvan {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// Records every line_state_changed from construction on, so the states vector holds each
// transition the test body causes, starting with its own first open.
class Reconnect : public ::testing::Test, public LinkRig {
protected:
    Reconnect()
    {
        QObject::connect(&link, &ReceiverLink::line_state_changed, [this](LineState seen) { states.push_back(seen); });
    }

    std::vector<LineState> states;
};

// Where in the cycle the adapter is pulled.
enum class Moment { MidFrame, MidCommand, InPause };

struct PullCase {
    Moment moment;
    std::optional<std::chrono::milliseconds> back_after;  // empty: never
};

// Builds the trace label, e.g. {MidFrame, 500ms} gives "mid-frame, back after 500 ms"; the array
// is indexed by the enum value, so its order must follow the declaration of Moment.
std::string name_of(const PullCase& c)
{
    const char* moments[] = {"mid-frame", "mid-command", "in the pause"};
    return std::string(moments[static_cast<int>(c.moment)]) + ", back after "
           + (c.back_after ? std::to_string(c.back_after->count()) + " ms" : std::string("never"));
}

// Each case builds its own rig and state list instead of the fixture, so no timer, queue or
// recorded state carries over from one case to the next.
TEST(ReconnectTable, PulledAdapterIsWaitedForAndTheCycleResumesWithTheQueuedCommand)
{
    const PullCase cases[] = {
        {Moment::MidFrame, 500ms},   {Moment::MidCommand, 500ms}, {Moment::InPause, 500ms},
        {Moment::MidFrame, 5000ms},  {Moment::MidCommand, 5000ms}, {Moment::InPause, 5000ms},
        {Moment::MidCommand, std::nullopt},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(name_of(c));
        LinkRig rig;
        std::vector<LineState> states;
        QObject::connect(&rig.link, &ReceiverLink::line_state_changed, [&](LineState seen) { states.push_back(seen); });
        // The 20 ms interval is the tick that the bound on the first write after the line returns
        // adds to the one-second check.
        rig.control.set_send_interval(20ms);
        rig.open_and_raise_cts();
        // Two levels mean the cycle has run through at least twice before the adapter is pulled.
        ASSERT_TRUE(rig.run_until([&] { return rig.levels.size() >= 2; }));

        rig.control.set_mode(2);
        // Later searches start at this index, so only writes made after the mode key count.
        const std::size_t command_from = rig.line.sent().size();
        switch (c.moment) {
        // Pulled after the whole command went out and line.waiting() reports at least four.
        case Moment::MidFrame:
            ASSERT_TRUE(rig.run_until_sent("D01m2C01", command_from));
            ASSERT_TRUE(rig.run_until([&] { return rig.line.waiting() >= 4; }));
            break;
        // Pulled as soon as the command's first four characters are written, leaving the rest
        // unsent.
        case Moment::MidCommand:
            ASSERT_TRUE(rig.run_until_sent("D01m", command_from));
            break;
        // Pulled once "A01" appears after the command.
        case Moment::InPause:
            ASSERT_TRUE(rig.run_until_sent("A01", command_from));
            break;
        }
        rig.line.vanish();
        EXPECT_EQ(rig.link.switch_colour(), SwitchColour::PortClosed);
        EXPECT_EQ(rig.link.line_state(), LineState::Waiting);

        // Keys pressed while the line is gone queue; nothing is written.
        rig.control.set_bandwidth(6);
        const std::size_t gone_from = rig.line.sent().size();
        const int attempts_before = rig.line.open_attempts();
        const nanoseconds gone_at = rig.loop.now();
        // The case with no return is watched for thirty seconds.
        const auto gone_for = c.back_after.value_or(30000ms);
        rig.loop.advance(gone_for);
        EXPECT_EQ(rig.sent_from(gone_from), QByteArray());
        // Integer division of durations gives whole seconds, so 500 ms allows at most 1 attempt
        // and 5000 ms at most 6.
        EXPECT_LE(rig.line.open_attempts() - attempts_before, gone_for / 1s + 1) << "at most one check a second";
        EXPECT_EQ(rig.link.switch_colour(), SwitchColour::PortClosed);
        // A line that never returns must still be Waiting after the whole time; the checks after
        // its return do not apply.
        if (!c.back_after) {
            EXPECT_EQ(rig.link.line_state(), LineState::Waiting);
            continue;
        }

        rig.line.reappear();
        const nanoseconds back_at = rig.loop.now();
        // Done only when the queued bandwidth took effect and a level arrived after that command
        // was written, which shows the cycle resumed after the queued command.
        ASSERT_TRUE(rig.run_until([&] { return rig.receiver.bandwidth() == u'6' && !rig.levels.empty()
                                               && rig.level_times.back() > rig.written_at("D01b6C01", gone_from); }, 5s));
        // The first three characters after the return must be the status request, ahead of the
        // queued command.
        EXPECT_EQ(rig.sent_from(gone_from).left(3), QByteArray("C01"));
        EXPECT_TRUE(rig.sent_from(gone_from).contains("D01b6C01"));
        EXPECT_LE(rig.written_at("C01", gone_from) - back_at, 1s + 20ms) << "one check a second, then the first tick";
        EXPECT_GE(rig.written_at("C01", gone_from), gone_at);
        EXPECT_EQ(rig.link.switch_colour(), SwitchColour::Active);
        // Exactly three transitions: no Closed appears between the loss and the return.
        EXPECT_EQ(states, (std::vector<LineState>{LineState::Open, LineState::Waiting, LineState::Open}));
    }
}

// A click while Waiting ends the waiting as Closed: the returning device is neither checked nor
// opened, and only the next click opens the port again.
TEST_F(Reconnect, ClickWhileWaitingEndsTheWaiting)
{
    open_and_raise_cts();
    ASSERT_TRUE(run_until([&] { return !levels.empty(); }));
    line.vanish();
    loop.advance(2500ms);
    control.switch_port();
    EXPECT_EQ(link.line_state(), LineState::Closed);
    const int attempts = line.open_attempts();
    line.reappear();
    loop.advance(5s);
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(line.open_attempts(), attempts);
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
    EXPECT_EQ(states, (std::vector<LineState>{LineState::Open, LineState::Waiting, LineState::Closed}));

    // The next click opens as always.
    control.switch_port();
    EXPECT_EQ(link.line_state(), LineState::Open);
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
}

// The port is opened while the device is absent, so the link waits for it; once it appears, the
// status request and then "A01e" are the first writes.
TEST_F(Reconnect, OpeningADeviceThatIsNotThereYetWaitsForIt)
{
    line.vanish();
    line.set_cts(true);
    control.switch_port();
    EXPECT_EQ(link.line_state(), LineState::Waiting);
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
    loop.advance(3s);
    line.reappear();
    ASSERT_TRUE(run_until([&] { return !levels.empty(); }, 3s));
    EXPECT_TRUE(line.sent_text().startsWith("C01A01e"));
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
}

// The line returns without CTS: it counts as Open but shows NoCts and holds the queued mode
// command until CTS rises, and then the status and level requests still go first.
TEST_F(Reconnect, ReturningLineWithoutCtsWaitsForItAndKeepsTheQueuedCommand)
{
    open_and_raise_cts();
    ASSERT_TRUE(run_until([&] { return !levels.empty(); }));
    line.vanish();
    line.set_cts(false);
    control.set_mode(4);
    line.reappear();
    loop.advance(3s);
    EXPECT_EQ(link.line_state(), LineState::Open);
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
    const std::size_t from = line.sent().size();
    line.set_cts(true);
    ASSERT_TRUE(run_until([&] { return receiver.mode() == u'4'; }, 5s));
    EXPECT_TRUE(sent_from(from).startsWith("C01A01e")) << sent_from(from).toStdString();
}

// The status request that a returned line sends is what goes unanswered when the
// receiver stays silent: the watchdog asks for the status again, it never repeats the
// step the receiver had already answered before the line went.
TEST_F(Reconnect, WatchdogRepeatsTheStatusRequestOfAReturnedLineNotAnAnsweredStep)
{
    enter_level_phase();
    const double tuned = receiver.frequency_khz();
    // The step is answered before the line goes, so it must not be sent again after the return.
    control.step_up();
    ASSERT_TRUE(run_until([&] { return frames.size() >= 2; }));
    ASSERT_EQ(receiver.frequency_khz(), tuned + receiver.step_khz());
    line.vanish();
    // With the receiver silent, the only thing that can follow the returned line's request is the
    // watchdog.
    receiver.set_silent(true);
    loop.advance(3s);
    const std::size_t from = line.sent().size();
    line.reappear();
    loop.advance(6s);
    // Two status requests in a row show the watchdog repeating the request, not the step.
    EXPECT_TRUE(sent_from(from).startsWith("C01C01")) << sent_from(from).toStdString();
    EXPECT_FALSE(sent_from(from).contains("D01+C01")) << sent_from(from).toStdString();
    EXPECT_EQ(receiver.frequency_khz(), tuned + receiver.step_khz());
}

// The silence the watchdog counts begins with the request: ticks counted while the line
// was gone do not make it give up on the returned line's status request at once, and
// send the queued command while that request's answer is still on its way.
TEST_F(Reconnect, ReturnedLineWaitsTheWatchdogsFullTimeForItsStatusFrame)
{
    enter_level_phase();
    line.vanish();
    control.set_mode(4);
    loop.advance(5s);
    const std::size_t from = line.sent().size();
    // The answer is late but within the watchdog's time, which starts at the request and not at
    // the ticks counted while the line was gone.
    receiver.delay_next_reply(900ms);
    line.reappear();
    ASSERT_TRUE(run_until([&] { return receiver.mode() == u'4'; }, 6s));
    // Nothing may come between the status request and the level request, so the queued mode
    // command waits for the late answer.
    EXPECT_TRUE(sent_from(from).startsWith("C01A01")) << sent_from(from).toStdString();
    ASSERT_TRUE(run_until([&] { return frames.back().frame.mode_digit == QStringLiteral("4"); }, 3s));
}

} // namespace
} // namespace zorvan
