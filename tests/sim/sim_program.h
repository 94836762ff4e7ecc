// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qt_event_loop.h"
#include "qt_serial_port.h"
#include "receiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zorvan {

// The simulator program zorvan-sim on a pseudo-terminal, for the tests that run the
// console's real serial port against it.
inline constexpr int program_wait_ms = 5000;

inline QString simulator_program()
{
    const QByteArray dir = qgetenv("ZORVAN_BIN_DIR");
    if (!dir.isEmpty())
        return QString::fromLocal8Bit(dir) + QStringLiteral("/sim/zorvan-sim");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/zorvan-sim");
}

class ZorvanSimProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(simulator_program()).isExecutable())
            GTEST_SKIP() << "zorvan-sim is not built";
    }
};

// A zorvan-sim child serving the receiver; its device path is read from its output.
inline QString start_simulator(QProcess& sim, const QStringList& arguments = {})
{
    sim.start(simulator_program(), arguments);
    if (!sim.waitForStarted(program_wait_ms) || !sim.waitForReadyRead(program_wait_ms))
        return {};
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

// A band file in `dir`, for --band.
inline QString band_file(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("band.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// A zorvan-sim child serving `band` (CSV lines, written into `dir`); its device path,
// empty when the file could not be written or the program did not start.
inline QString serve_band(QProcess& sim, const QTemporaryDir& dir, const QByteArray& band)
{
    const QString path = band_file(dir, band);
    return path.isEmpty() ? QString() : start_simulator(sim, {QStringLiteral("--band"), path});
}

// The console's link over QSerialPort, as the program wires it.
struct RealLink {
    explicit RealLink(const QString& device)
    {
        port.set_device_path(device);
        QObject::connect(&link, &ReceiverLink::level_read, [this] { ++levels; });
    }
    QtEventLoop loop;
    QtSerialPort port;
    Receiver receiver{port, loop};
    const ReceiverLink& link = receiver.link();
    int levels = 0;
};

} // namespace zorvan
