// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

// zorvan-sim as a child process of a benchmark: the receiver answers from a process of
// its own, so what this process spends is the console's alone.
namespace zorvan::bench {

// Built beside the benchmarks' folder in the build tree (build/sim/zorvan-sim); empty
// when it is not there.
inline QString simulator_program()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/../sim/zorvan-sim"), dir + QStringLiteral("/zorvan-sim")}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

// Stopped when this object goes, and by the kernel should the benchmark die without
// running its destructors.
class SimulatorProcess {
public:
    // `in_child` runs in the child before zorvan-sim starts (to place it on a CPU).
    explicit SimulatorProcess(std::function<void()> in_child = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setChildProcessModifier([in_child = std::move(in_child)] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (in_child)
                in_child();
        });
    }
    ~SimulatorProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(limit_ms(stop_limit)))
            m_process.kill();
        m_process.waitForFinished();
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    qint64 pid() const { return m_process.processId(); }

    // Starts zorvan-sim with `arguments` and returns the device it serves; empty, with a
    // message naming `who`, on failure.
    QString start(const QStringList& arguments, const char* who)
    {
        const QString program = simulator_program();
        if (program.isEmpty()) {
            std::fprintf(stderr, "%s: zorvan-sim not found beside the build's bench folder; build the zorvan-sim target\n", who);
            return {};
        }
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(limit_ms(start_limit))) {
            std::fprintf(stderr, "%s: cannot start %s: %s\n", who, qPrintable(program), qPrintable(m_process.errorString()));
            return {};
        }
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            if (!m_process.waitForReadyRead(limit_ms(start_limit)))
                break;
        const QString path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        if (path.isEmpty()) {
            std::fprintf(stderr, "%s: %s printed no device path\n", who, qPrintable(program));
            return {};
        }
        // Nothing more is read: its pipe must not wake this process.
        m_process.closeReadChannel(QProcess::StandardOutput);
        return path;
    }

private:
    static constexpr std::chrono::seconds start_limit{5};
    static constexpr std::chrono::seconds stop_limit{2};

    static int limit_ms(std::chrono::seconds limit)
    {
        return static_cast<int>(std::chrono::milliseconds(limit).count());
    }

    QProcess m_process;
};

} // namespace zorvan::bench
