// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote_rig.h"
#include "scan.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

// A network client is one more user of the receiver: its reads leave a scan alone, its
// sets end it, and the receiver stays where the client put it.
TEST(RigctlScan, AClientsReadsLeaveTheScanAloneAndItsSetStopsIt)
{
    RemoteRig rig;
    ASSERT_TRUE(rig.listening);
    ASSERT_TRUE(rig.open_line());
    Scan scan(rig.receiver.link(), rig.receiver.control(), [] { return QDateTime::currentDateTimeUtc(); });
    std::vector<ScanChannel> channels(3);
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i].frequency_hz = 7'000'000 + static_cast<qint64>(i) * 5'000;
    ScanSettings settings;
    settings.on_signal = ScanAction::Measure;
    settings.passes = 0;
    ASSERT_EQ(scan.start(channels, settings), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan.current_index() == 1; }, remote_wait_ms));

    WireClient client(rig.server.port());
    ASSERT_TRUE(client.connected());
    EXPECT_FALSE(client.ask("f\n", 1).isEmpty());
    EXPECT_FALSE(client.ask("l STRENGTH\n", 1).isEmpty());
    EXPECT_EQ(scan.state(), Scan::State::Running);

    EXPECT_EQ(client.ask("F 6000000\n", 1), "RPRT 0\n");
    EXPECT_EQ(scan.state(), Scan::State::Stopped);
    const qsizetype from = rig.sim.line.sent_text().size();
    QTest::qWait(1500);
    EXPECT_DOUBLE_EQ(rig.sim.receiver.frequency_khz(), 6000.0);
    EXPECT_FALSE(rig.sim.line.sent_text().mid(from).contains("D01f7"));
}

} // namespace
} // namespace zorvan
