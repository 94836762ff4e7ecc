// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_probe.h"
#include "protocol.h"
#include "qt_printers.h"
#include "run_until.h"
#include "scripted_receiver.h"
#include "simulated_line.h"
#include "ulmat.h"
#include "virtual_event_loop.h"
#include "window_fixture.h"

#include <QLineEdit>

#include <array>
#include <functional>

namespace zorvan {

// The keys in the order of the receiver's digits "1" ... "8".
inline constexpr std::array<const char*, 8> mode_keys{
    "Zorvan_MOD_A1", "Zorvan_MOD_A3", "Zorvan_MOD_R3", "Zorvan_MOD_J3",
    "Zorvan_MOD_Br8", "Zorvan_MOD_B8", "Zorvan_MOD_F0", "Zorvan_MOD_Fu"};
inline constexpr std::array<const char*, 8> bandwidth_keys{
    "zorvan_150HZ", "Zorvan_400HZ", "Zorvan_750HZ", "Zorvan_1750HZ",
    "Zorvan_3100HZ", "Zorvan_6000HZ", "Zorvan_USB3K", "Zorvan_LSB3K"};

// The window over a closed simulated line, shown and active so focus events flow. Behind
// the line a scripted receiver answers with exactly the replies a test gives it.
class PanelTest : public WindowTest {
protected:
    PanelTest()
    {
        QObject::connect(&receiver.link(), &ReceiverLink::status_decoded, &window, [this] { ++m_frames; });
        QObject::connect(&receiver.link(), &ReceiverLink::level_read, &window, [this] { ++m_levels; });
    }

    QWidget& shown_window() override { return window; }

    QLineEdit* channel() { return get<QLineEdit>("Channel"); }
    QLineEdit* qrg() { return get<QLineEdit>("QRG"); }

    // A status frame at 9450 kHz with the given mode and bandwidth digits.
    static QString frame(QChar mode, QChar bandwidth)
    {
        return encode_status(mode, bandwidth, u'0', QStringLiteral("09450.00"));
    }

    bool run_until(const std::function<bool()>& done) { return testing::run_until(loop, done); }

    // The receiver raises CTS (the port opened first if it is closed), which makes the
    // console ask for its status: `status` is the answer. Returns once the frame is shown
    // and the console polls the level.
    void report_status(const QString& status)
    {
        scripted.answer_status_with(status.toLatin1());
        const int frames = m_frames;
        line.set_cts(false);
        if (!line.is_open())
            receiver.control().switch_port();
        line.set_cts(true);
        ASSERT_TRUE(run_until([&] { return m_frames > frames && scripted.level_awaited(); }))
            << "no status frame shown";
    }

    // Answers the console's level poll with `reply`, byte for byte; returns once it is read.
    void level_reply(const QByteArray& reply)
    {
        const int levels = m_levels;
        scripted.answer_next_level_with(reply);
        ASSERT_TRUE(run_until([&] { return m_levels > levels; })) << "no level read: " << reply.constData();
    }

    // A command queued earlier has gone out and been answered: nothing is pending, the
    // port is closed again and the line quiet.
    void settle()
    {
        if (!line.is_open())
            report_status(frame(u'1', u'5'));
        receiver.control().set_mode(3); // queues `earlier`
        const int frames = m_frames;
        level_reply("x20");
        ASSERT_TRUE(run_until([&] { return m_frames > frames && scripted.level_awaited(); }))
            << "the command had no answer";
        receiver.control().switch_port();
    }

    static inline const QString earlier = QStringLiteral("D01m3C01");

    VirtualEventLoop loop;
    SimulatedLine line{loop};
    testing::ScriptedReceiver scripted{line};
    Receiver receiver{line, loop};
    Ulmat window{receiver};
    const LinkProbe probe{receiver.link()};

private:
    int m_frames = 0;
    int m_levels = 0;
};

} // namespace zorvan
