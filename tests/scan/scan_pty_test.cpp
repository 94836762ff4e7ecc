// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan.h"
#include "sim/sim_program.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace zorvan {
namespace {

// The scan over the real serial port, against the simulator program's band: the pause
// after each status frame runs on Qt's event loop, the readings arrive as QSerialPort
// delivers them.
TEST_F(ZorvanSimProgramTest, BandScanStopsOnTheCarrier)
{
    QTemporaryDir dir;
    QProcess sim;
    const QString path = serve_band(sim, dir, "7010;60;2\n");
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/"))) << qPrintable(path);

    RealLink console(path);
    console.receiver.control().switch_port();
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.levels >= 2; }, program_wait_ms));

    Scan scan(console.link, console.receiver.control(), [] { return QDateTime::currentDateTimeUtc(); });
    std::vector<ScanReading> readings;
    QObject::connect(&scan, &Scan::reading, [&](const ScanReading& r) { readings.push_back(r); });
    std::vector<ScanChannel> channels(5);
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i].frequency_hz = 7'000'000 + static_cast<qint64>(i) * 5'000;
    ScanSettings settings;
    settings.threshold = 40.0;
    settings.on_signal = ScanAction::Stop;
    ASSERT_EQ(scan.start(channels, settings), QString());

    ASSERT_TRUE(QTest::qWaitFor([&] { return scan.state() == Scan::State::Stopped; }, 2 * program_wait_ms));
    EXPECT_EQ(scan.current_index(), 2);
    ASSERT_EQ(readings.size(), 3U);
    EXPECT_FALSE(readings[1].busy) << readings[1].level;
    EXPECT_TRUE(readings[2].busy) << readings[2].level;
    EXPECT_EQ(readings[2].frequency_hz, 7'010'000);

    sim.terminate();
    EXPECT_TRUE(sim.waitForFinished(program_wait_ms));
}

} // namespace
} // namespace zorvan
