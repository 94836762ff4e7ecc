// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_table.h"
#include "link/link_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zorvan {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

class PollCycle : public ::testing::Test, public LinkRig {};

TEST_F(PollCycle, OpeningAndRisingCtsAsksForTheStatusThenPollsTheLevel)
{
    control.switch_port();
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
    line.set_cts(true);
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);

    ASSERT_TRUE(run_until([&] { return levels.size() >= 2; }));
    // "C01" at once, "A01" after its status frame, then level polls.
    EXPECT_TRUE(line.sent_text().startsWith("C01A01ee"));
    EXPECT_EQ(written_at("C01"), 10ms);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frame.frequency_hz, 9'450'000);
    // The level poll follows the half-second pause after the status frame.
    const nanoseconds first_poll = written_at("e");
    EXPECT_GE(first_poll - frames[0].at, 500ms);
    EXPECT_LE(first_poll - frames[0].at, 520ms);
    ASSERT_TRUE(link.last_frame());
    EXPECT_EQ(link.last_frame()->frequency_hz, 9'450'000);
    EXPECT_EQ(link.last_frame()->mode_digit, QStringLiteral("1"));
    EXPECT_EQ(link.last_frame()->bandwidth_digit, QStringLiteral("5"));
    EXPECT_EQ(link.last_level(), levels.back());
}

TEST_F(PollCycle, RoadOfOneCommand)
{
    enter_level_phase();
    const std::size_t from = line.sent().size();
    const std::size_t levels_before = levels.size();
    receiver.set_level(31);

    // A mode key: the command is only queued.
    control.restart_watchdog();
    control.set_mode(3);

    // The level reply that was awaited comes first; the command goes out on the next tick.
    ASSERT_TRUE(run_until([&] { return levels.size() == levels_before + 1; }));
    EXPECT_EQ(levels.back(), 62.0);
    EXPECT_EQ(sent_from(from), QByteArray());
    ASSERT_TRUE(run_until([&] { return !frames.empty() && frames.back().frame.mode_digit == u'3'; }));
    EXPECT_EQ(written_at("D01m3C01", from) - level_times.back(), 10ms);
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
    EXPECT_EQ(receiver.mode(), u'3');
    EXPECT_EQ(link.last_frame()->mode_digit, QStringLiteral("3"));

    // "A01", the half-second pause, then the level phase again.
    const nanoseconds frame_at = frames.back().at;
    ASSERT_TRUE(run_until([&] { return levels.size() == levels_before + 2; }));
    EXPECT_EQ(sent_from(from), QByteArray("D01m3C01A01e"));
    EXPECT_EQ(written_at("A01", from) - frame_at, 10ms);
    EXPECT_EQ(written_at("e", from) - frame_at, 510ms);
    EXPECT_FALSE(probe.command_pending());
}

TEST_F(PollCycle, TwoKeysInOneLevelPhaseSendOnlyTheSecond)
{
    enter_level_phase();
    const std::size_t from = line.sent().size();
    control.set_mode(2);
    control.set_bandwidth(4);
    ASSERT_TRUE(run_until([&] { return sent_from(from).contains("A01"); }));
    EXPECT_EQ(sent_from(from), QByteArray("D01b4C01A01"));
    EXPECT_EQ(receiver.mode(), u'1');
    EXPECT_EQ(receiver.bandwidth(), u'4');
}

TEST_F(PollCycle, KeyPressedWhileAStatusFrameIsAwaitedGoesOutAfterTheNextLevelReply)
{
    enter_level_phase();
    const std::size_t from = line.sent().size();
    control.set_mode(2);
    ASSERT_TRUE(run_until_sent("D01m2C01", from));

    // The first command is on its way; its status frame has not come yet.
    control.set_bandwidth(6);
    ASSERT_TRUE(run_until_sent("D01b6C01", from));
    EXPECT_EQ(sent_from(from), QByteArray("D01m2C01A01eD01b6C01"));
    ASSERT_TRUE(run_until([&] { return !frames.empty() && frames.back().frame.bandwidth_digit == u'6'; }));
    EXPECT_EQ(frames.back().frame.mode_digit, QStringLiteral("2"));
}

TEST_F(PollCycle, ChannelChangeSendsTheLastCommandAgain)
{
    enter_level_phase();
    control.call_channel(QStringLiteral("5"));
    ASSERT_TRUE(run_until([&] { return !frames.empty() && levels.size() >= 3; }));
    const std::size_t from = line.sent().size();
    control.repeat_last();
    ASSERT_TRUE(run_until_sent("A01", from));
    EXPECT_EQ(sent_from(from), QByteArray("eD01c5eC01A01"));
}

TEST_F(PollCycle, OpeningWithCtsLowStartsNothingUntilCtsRises)
{
    control.switch_port();
    loop.advance(5s + 300ms);
    EXPECT_TRUE(line.sent().empty());
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);

    line.set_cts(true);
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
    ASSERT_TRUE(run_until([&] { return !levels.empty(); }));
    EXPECT_EQ(written_at("C01"), 5s + 310ms);
    EXPECT_TRUE(line.sent_text().startsWith("C01A01e"));
}

TEST_F(PollCycle, OpeningWithCtsHeldWaitsForTheWatchdog)
{
    line.set_cts(true);
    control.switch_port();
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
    // Opening raises no CTS event: the tick that brings totman above 1 sends "C01".
    loop.advance(1999ms);
    EXPECT_TRUE(line.sent().empty());
    ASSERT_TRUE(run_until_sent("C01"));
    EXPECT_EQ(written_at("C01"), 2s + 10ms);
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
}

TEST_F(PollCycle, CtsFallingAndRisingShowsOnTheSwitchAndRestartsWithStatusRequest)
{
    enter_level_phase();
    int ready = 0;
    QObject::connect(&link, &ReceiverLink::line_ready, [&ready] { ++ready; });
    control.set_mode(4);
    line.set_cts(false);
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
    loop.advance(3s + 500ms);

    const std::size_t from = line.sent().size();
    line.set_cts(true);
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
    EXPECT_EQ(ready, 1) << "the station list follows again";
    // A rising CTS replaces the queued command by the status request.
    ASSERT_TRUE(run_until_sent("A01", from));
    EXPECT_EQ(sent_from(from), QByteArray("C01A01"));
}

TEST_F(PollCycle, VanishedDeviceShowsTheClosedColour)
{
    enter_level_phase();
    line.vanish();
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
    loop.advance(3s);
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);

    // A port that cannot be opened shows closed; once the device is back it opens.
    control.switch_port();
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
    line.reappear();
    control.switch_port();
    EXPECT_EQ(link.switch_colour(), SwitchColour::NoCts);
}

// The station list locates a frame before any client shows it, and sees the same
// frame as the last one the link holds.
TEST_F(PollCycle, EachFrameIsToldForTheLocateBeforeItIsShown)
{
    std::vector<std::string> told;
    QObject::connect(&link, &ReceiverLink::status_arrived, [&](const StatusFrame& frame) {
        ASSERT_TRUE(link.last_frame());
        EXPECT_EQ(link.last_frame()->frequency_hz, frame.frequency_hz);
        told.push_back("arrived " + std::to_string(*frame.frequency_hz));
    });
    QObject::connect(&link, &ReceiverLink::status_decoded,
                     [&](const StatusFrame& frame) { told.push_back("decoded " + std::to_string(*frame.frequency_hz)); });
    enter_level_phase();
    control.step_up();
    ASSERT_TRUE(run_until([&] { return frames.size() == 2; }));
    EXPECT_EQ(told, (std::vector<std::string>{"arrived 9450000", "decoded 9450000", "arrived 9451000",
                                              "decoded 9451000"}));
}

TEST(PollCycleWithoutHooks, RunsWithEveryHookEmpty)
{
    VirtualEventLoop loop;
    SimulatedLine line{loop};
    SimulatedReceiver receiver{line, loop};
    line.on_transmit([&](char c) { receiver.receive(c); });
    Receiver console{line, loop};
    console.control().switch_port();
    line.set_cts(true);
    loop.advance(1s);
    EXPECT_TRUE(line.sent_text().startsWith("C01A01ee"));
    EXPECT_EQ(console.link().switch_colour(), SwitchColour::Active);
}

// --- The half-second pause after a status frame -----------------------------------

TEST_F(PollCycle, RisingCtsDuringThePauseStartsTheCommandPhaseFromInsideIt)
{
    std::size_t from = 0;
    on_frame = [&] {
        on_frame = nullptr;
        after(100ms, [&] {
            from = line.sent().size();
            line.set_cts(false);
        });
        after(150ms, [&] { line.set_cts(true); });
    };
    open_and_raise_cts();
    ASSERT_TRUE(run_until([&] { return levels.size() == 1; }));
    ASSERT_EQ(frames.size(), 2u);
    const nanoseconds first_frame = frames[0].at;
    EXPECT_EQ(written_at("C01", from) - first_frame, 160ms);
    // The second frame was read inside the first pause and answered with "A01"; one
    // level poll follows.
    EXPECT_LT(frames[1].at - first_frame, 500ms);
    EXPECT_EQ(sent_from(from), QByteArray("C01A01e"));
    EXPECT_EQ(link.switch_colour(), SwitchColour::Active);
}

TEST_F(PollCycle, ClosingThePortDuringThePauseEndsItAndShowsTheClosedPort)
{
    nanoseconds closed_at{};
    nanoseconds pause_over{};
    on_frame = [&] {
        on_frame = nullptr;
        after(100ms, [&] {
            control.switch_port();
            closed_at = loop.now();
        });
    };
    open_and_raise_cts();
    ASSERT_TRUE(run_until([&] { return !frames.empty(); }));
    pause_over = loop.now();
    EXPECT_FALSE(line.is_open());
    EXPECT_LE(pause_over - closed_at, 1ms);
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
    EXPECT_TRUE(probe.watchdog_running());
    loop.advance(3s);
    EXPECT_EQ(line.sent_text(), QByteArray("C01A01"));
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
}

TEST_F(PollCycle, QuietPeriodIsThreeCharacterTimesButNoLessThanAUsbChunkGap)
{
    const std::pair<const char*, std::chrono::milliseconds> cases[] = {
        {"300,e,7,2", 110ms},
        {"1200,e,7,2", 28ms},
        {"2400,e,7,2", 20ms},
        {"9600,e,7,2", 20ms},
    };
    for (const auto& [settings, quiet] : cases) {
        ASSERT_TRUE(line.set_settings(QString::fromLatin1(settings)));
        EXPECT_EQ(link.frame_quiet_period(), quiet) << settings;
    }
}

// --- Status frames that do not come whole -----------------------------------------

// The command phase with a receiver that says nothing of its own, so the test puts
// exactly the characters it wants on the wire.
class StatusFrameArrival : public PollCycle {
protected:
    void SetUp() override
    {
        open_and_raise_cts();
        receiver.set_silent(true);
        ASSERT_TRUE(run_until_sent("C01"));
        loop.advance(50ms);
    }

    QByteArray wire(std::string_view text) const { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }
};

TEST_F(StatusFrameArrival, FrameInPiecesIsReadWhole)
{
    const QByteArray frame = wire(frames::status_rows[0].wire);
    line.send(frame.left(10));
    loop.advance(10 * line.char_time() + 5ms);
    EXPECT_TRUE(frames.empty());
    line.send(frame.mid(10));
    ASSERT_TRUE(run_until([&] { return !frames.empty(); }, 1s));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frame.frequency_hz, 9'450'000);
    EXPECT_EQ(frames[0].frame.mode_digit, QStringLiteral("1"));
    EXPECT_EQ(frames[0].frame.display_text, QStringLiteral("152   09450.00"));
    // A full frame is read as soon as its last character is in.
    EXPECT_LE(frames[0].at - line.received().back().at, 1ms);
}

TEST_F(StatusFrameArrival, FrameWithAUsbAdapterGapIsReadWhole)
{
    // A USB adapter hands the frame over as 10 characters, then the last 3 some 16 ms later.
    const QByteArray frame = wire(frames::status_rows[0].wire);
    line.send(frame.left(10));
    ASSERT_TRUE(run_until([&] { return line.received().size() == 10; }, 1s));
    const nanoseconds tenth = line.received().back().at;
    loop.advance(std::chrono::ceil<std::chrono::milliseconds>(tenth + 16ms - line.char_time()) - loop.now());
    line.send(frame.mid(10));
    ASSERT_TRUE(run_until([&] { return !frames.empty(); }, 1s));
    ASSERT_GE(line.received()[10].at - tenth, 16ms);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frame.frequency_hz, 9'450'000);
    EXPECT_EQ(frames[0].frame.mode_digit, QStringLiteral("1"));
    EXPECT_EQ(frames[0].frame.body_length, frames::status_rows[0].body_length);
}

TEST_F(StatusFrameArrival, ShortFrameIsReadOnceTheLineFallsQuiet)
{
    const QByteArray frame = wire(frames::status_rows[0].wire).left(12);
    line.send(frame);
    ASSERT_TRUE(run_until([&] { return !frames.empty(); }, 1s));
    const nanoseconds quiet = frames[0].at - line.received().back().at;
    const nanoseconds quiet_period = std::max<nanoseconds>(3 * line.char_time(), 20ms);
    EXPECT_GE(quiet, quiet_period);
    EXPECT_LE(quiet, quiet_period + 2ms);
    EXPECT_EQ(frames[0].frame.body_length, 10);
}

TEST_F(StatusFrameArrival, GarbageAndSilenceThenRecovery)
{
    // Garbage long enough to pass for a frame is read as one; the cycle goes on.
    receiver.send_garbage("\x01\x02\x03zzzzzzzzzzzzzzz");
    ASSERT_TRUE(run_until([&] { return !frames.empty(); }, 1s));
    const std::size_t from = line.sent().size();
    ASSERT_TRUE(run_until_sent("e", from));
    // Silence: the watchdog asks again every two seconds, and the receiver comes back.
    ASSERT_TRUE(run_until_sent("C01", from, 3s));
    receiver.set_silent(false);
    ASSERT_TRUE(run_until([&] { return levels.size() >= 3; }));
    EXPECT_EQ(frames.back().frame.frequency_hz, 9'450'000);
}

// --- The watchdog -------------------------------------------------------------------

TEST_F(PollCycle, SilentReceiverGetsTheLastCommandOnceThenOnlyStatusRequests)
{
    enter_level_phase();
    receiver.set_silent(true);
    control.restart_watchdog();
    control.step_up();
    const nanoseconds queued_at = loop.now();
    const std::size_t from = line.sent().size();

    // The level reply never comes, so the command waits for the watchdog.
    loop.advance(7s);
    EXPECT_EQ(sent_from(from), QByteArray("D01+C01C01C01"));
    EXPECT_EQ(written_at("D01+C01", from) - queued_at, 2s + 10ms);
    EXPECT_EQ(written_at("C01", from + 7) - queued_at, 4s + 10ms);
    EXPECT_EQ(written_at("C01", from + 10) - queued_at, 6s + 10ms);
    EXPECT_TRUE(probe.watchdog_running());
    EXPECT_DOUBLE_EQ(receiver.frequency_khz(), 9451.0);

    // Once it answers, the cycle runs as before.
    receiver.set_silent(false);
    ASSERT_TRUE(run_until([&] { return levels.size() >= 3; }, 3s));

    // The watchdog's status requests left the operator's command in place: a channel
    // change sends that again.
    const std::size_t resend_from = line.sent().size();
    control.repeat_last();
    ASSERT_TRUE(run_until_sent("A01", resend_from));
    EXPECT_EQ(sent_from(resend_from), QByteArray("eD01+C01A01"));
}

TEST_F(PollCycle, FirstFiringAfterAReplyRepeatsTheCommand)
{
    enter_level_phase();
    control.set_mode(7);
    ASSERT_TRUE(run_until_sent("D01m7C01"));
    receiver.set_silent(true);
    // The receiver obeyed but its frame is lost; it stays silent.
    const std::size_t from = line.sent().size();
    loop.advance(5s);
    EXPECT_EQ(sent_from(from), QByteArray("D01m7C01C01"));
}

TEST_F(PollCycle, KeyRestartsTheSilenceCountInsteadOfStoppingTheWatchdog)
{
    enter_level_phase();
    receiver.set_silent(true);
    const std::size_t from = line.sent().size();
    loop.advance(1500ms);
    control.restart_watchdog();
    control.set_mode(5);
    const nanoseconds pressed = loop.now();
    ASSERT_TRUE(run_until_sent("D01m5C01", from, 5s));
    EXPECT_EQ(written_at("D01m5C01", from) - pressed, 2s + 10ms);
}

TEST_F(PollCycle, ClosedPortOnlyCountsTheWatchdogTicks)
{
    loop.advance(3s);
    EXPECT_EQ(probe.silence_ticks(), 3);
    EXPECT_TRUE(line.sent().empty());
    EXPECT_EQ(link.switch_colour(), SwitchColour::PortClosed);
}

TEST_F(PollCycle, RepliesAMinuteApartNeverAddUpToAFiring)
{
    enter_level_phase();
    control.step_up();
    ASSERT_TRUE(run_until([&] { return frames.size() == 2; }));
    const std::size_t from = line.sent().size();

    // Two late replies, each long enough for one watchdog tick and no more.
    for (int spell = 0; spell < 2; ++spell) {
        receiver.delay_next_reply(1500ms);
        loop.advance(60s);
    }
    EXPECT_FALSE(sent_from(from).contains("C01")) << sent_from(from).toStdString();
    EXPECT_DOUBLE_EQ(receiver.frequency_khz(), 9451.0);
}

TEST_F(PollCycle, LevelPollingGoesOnAndOneStepStepsOnceAtAnyPacing)
{
    for (const auto interval : {10ms, 150ms, 200ms, 1000ms}) {
        LinkRig rig;
        rig.control.set_send_interval(interval);
        rig.open_and_raise_cts();
        ASSERT_TRUE(rig.run_until([&] { return rig.levels.size() >= 2; }, 30s)) << interval.count();

        rig.control.restart_watchdog();
        rig.control.step_up();
        const std::size_t levels_before = rig.levels.size();
        rig.loop.advance(40s);
        EXPECT_DOUBLE_EQ(rig.receiver.frequency_khz(), 9451.0) << interval.count();
        EXPECT_GE(rig.levels.size(), levels_before + 3) << interval.count();
        EXPECT_EQ(rig.line.sent_text().count("D01+C01"), 1) << interval.count();
    }
}

TEST_F(PollCycle, NoiseWhileACommandIsSentIsNotTakenForItsReply)
{
    control.set_send_interval(50ms);
    enter_level_phase();
    const std::size_t from = line.sent().size();
    control.set_mode(3);
    // Halfway through the command, a burst as long as a status frame.
    ASSERT_TRUE(run_until_sent("D01m", from));
    receiver.send_garbage("xxxxxxxxxxxxx");
    ASSERT_TRUE(run_until([&] { return frames.size() == 2; }));
    EXPECT_EQ(sent_from(from).left(8), QByteArray("D01m3C01"));
    EXPECT_EQ(frames.back().frame.mode_digit, QStringLiteral("3"));
    EXPECT_EQ(receiver.mode(), u'3');
}

// The port switch clicked off and on again at every moment of the cycle: nothing from
// before goes out on the reopened line, and the receiver is asked for its status.
TEST(PollCycleReopening, AtAnyPhaseAsksForTheStatusAndTurnsGreen)
{
    for (auto phase = 0ms; phase < 800ms; phase += 7ms) {
        const auto closed_for = std::array{0ms, 40ms, 1300ms}[static_cast<std::size_t>(phase.count()) % 3];
        LinkRig rig;
        rig.open_and_raise_cts();
        ASSERT_TRUE(rig.run_until([&] { return !rig.levels.empty(); }));
        rig.control.set_mode(2);
        rig.loop.advance(phase);

        rig.control.switch_port();
        if (closed_for > 0ms)
            rig.loop.advance(closed_for);
        const std::size_t from = rig.line.sent().size();
        rig.control.switch_port();
        const nanoseconds reopened = rig.loop.now();

        const std::string where = "phase " + std::to_string(phase.count()) + " ms, closed "
                                  + std::to_string(closed_for.count()) + " ms";
        ASSERT_TRUE(rig.run_until_sent("C01", from, 3s)) << where;
        // At most one level poll, begun after the reopening, may come first.
        const qsizetype at = rig.sent_from(from).indexOf("C01");
        EXPECT_TRUE(at == 0 || rig.sent_from(from).left(at) == "e") << where << ": " << rig.sent_from(from).toStdString();
        EXPECT_LE(rig.written_at("C01", from) - reopened, 2s + 10ms) << where;
        const std::size_t frames_before = rig.frames.size();
        ASSERT_TRUE(rig.run_until([&] { return rig.frames.size() > frames_before; }, 2s)) << where;
        EXPECT_EQ(rig.link.switch_colour(), SwitchColour::Active) << where;
    }
}

// --- The pause itself -----------------------------------------------------------------

// A clock that records how long the pause asks to wait each time, and lets at most
// `step` pass per wait, as a stream of window events would.
class CountingLoop : public EventLoop {
public:
    std::unique_ptr<Timer> create_timer(std::chrono::milliseconds interval) override
    {
        return inner.create_timer(interval);
    }
    nanoseconds now() const override { return inner.now(); }
    void wait_for_events(std::chrono::milliseconds max_wait) override
    {
        waits.push_back(max_wait);
        inner.advance(std::min(max_wait, step));
    }

    VirtualEventLoop inner;
    std::chrono::milliseconds step = 1h;
    std::vector<std::chrono::milliseconds> waits;
};

// The pause after each status frame, over the line to the simulated receiver on that clock.
class PauseSeconds : public ::testing::Test {
protected:
    PauseSeconds()
    {
        line.on_transmit([this](char c) { receiver.receive(c); });
        QObject::connect(&console.link(), &ReceiverLink::status_arrived, [this] {
            frame_at = loop.now();
            ++frames;
        });
    }

    // Runs, from outside any pause, until the next frame and its pause are over.
    bool run_through_next_frame()
    {
        const int before = frames;
        for (int ms = 0; ms < 5'000 && frames == before; ++ms)
            loop.inner.advance(1ms);
        return frames > before;
    }

    CountingLoop loop;
    SimulatedLine line{loop};
    SimulatedReceiver receiver{line, loop};
    Receiver console{line, loop};
    int frames = 0;
    nanoseconds frame_at{};
};

TEST_F(PauseSeconds, WaitsForTheRemainderInsteadOfSpinning)
{
    console.control().switch_port();
    line.set_cts(true);
    ASSERT_TRUE(run_through_next_frame());
    EXPECT_EQ(loop.waits, (std::vector<std::chrono::milliseconds>{500ms}));
    EXPECT_EQ(loop.now() - frame_at, 500ms);

    loop.waits.clear();
    loop.step = 150ms;
    console.control().set_mode(2);
    ASSERT_TRUE(run_through_next_frame());
    EXPECT_EQ(loop.waits, (std::vector<std::chrono::milliseconds>{500ms, 350ms, 200ms, 50ms}));
    EXPECT_EQ(loop.now() - frame_at, 500ms);
}

TEST_F(PauseSeconds, EndsAfterOnePassWhenThePortIsClosed)
{
    loop.step = 100ms;
    const auto close = loop.create_timer(50ms);
    close->set_single_shot(true);
    close->on_tick([this] { console.control().switch_port(); });
    QObject::connect(&console.link(), &ReceiverLink::status_arrived, [&close] { close->start(); });
    console.control().switch_port();
    line.set_cts(true);
    ASSERT_TRUE(run_through_next_frame());
    EXPECT_FALSE(line.is_open());
    EXPECT_EQ(loop.waits, (std::vector<std::chrono::milliseconds>{500ms}));
    EXPECT_EQ(loop.now() - frame_at, 100ms);
}

} // namespace
} // namespace zorvan
