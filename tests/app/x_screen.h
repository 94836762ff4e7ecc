// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zorvan::testing {

// How long a program on the X server may take to show what a test waits for.
inline constexpr std::chrono::seconds patience{30};

inline int waiting_ms(std::chrono::milliseconds wait)
{
    return static_cast<int>(wait.count());
}

// Xvfb on a display number it picks itself.
class Screen {
public:
    Screen()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x1024x24")});
        while (m_server.waitForReadyRead(waiting_ms(patience)) && !m_server.canReadLine()) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Screen()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    const QString& display() const { return m_display; }

    // Runs xdotool on this screen; its output, empty when it did not end in time.
    QString xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(waiting_ms(patience))) {
            tool.kill();
            tool.waitForFinished();
        }
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // Waits for a shown window titled `title` other than `answered` (a box just closed
    // may linger a moment, and a search may end early when a window goes while it looks)
    // and gives it.
    QString box(const QString& title, const QString& answered = {}) const
    {
        const QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired()) {
            const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), u'^' + title + u'$'})
                                       .section(u'\n', 0, 0);
            if (!window.isEmpty() && window != answered)
                return window;
        }
        return {};
    }

    // Gives the box the keyboard focus and presses `key`: Return takes the default answer,
    // Escape says No.
    void press(const QString& window, const QString& key) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"), key});
    }

private:
    QProcess m_server;
    QString m_display;
};

// A test of the built console on an X server of its own, started for each test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is missing (scripts/setup.sh installs it)";
        }
        screen = std::make_unique<Screen>();
        ASSERT_FALSE(screen->display().isEmpty()) << "Xvfb gave no display";
    }

    // The environment of a console on this screen, its settings and data under `home`.
    QProcessEnvironment environment(const QString& home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), screen->display());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        return environment;
    }

    std::unique_ptr<Screen> screen;
};

} // namespace zorvan::testing
