// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "console.h"
#include "qt_event_loop.h"
#include "receiver_link.h"
#include "silent_prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace zorvan::bench {

// The whole console as the program makes it, from a settings file naming a serial
// device (the pseudo-terminal zorvan-sim serves) at 2400 baud, its window shown and
// its port opened. It works in a folder of its own, where it keeps its station file.
class DeviceConsole {
public:
    // Null, with a message naming `who`, when the settings file cannot be written.
    // `more` adds [RS232] lines ("CTS=0\n").
    static std::unique_ptr<DeviceConsole> open(const QString& device, std::chrono::milliseconds pacing,
                                               const char* who, const QString& more = {})
    {
        auto made = std::unique_ptr<DeviceConsole>(new DeviceConsole);
        const QString ini = made->m_dir.filePath(QStringLiteral("Zorvan.ini"));
        if (!made->m_dir.isValid() || !write_settings(ini, device, pacing, more)
            || !QDir::setCurrent(made->m_dir.path())) {
            std::fprintf(stderr, "%s: cannot prepare a settings file in %s\n", who, qPrintable(made->m_dir.path()));
            return nullptr;
        }
        CommandLine command;
        command.ini_file = ini;
        made->m_console =
            std::make_unique<Console>(made->m_loop, command, QCoreApplication::applicationDirPath(), &made->m_dialogs);
        made->m_console->window().show();
        made->m_console->open_port();
        return made;
    }

    const ReceiverLink& link() const { return m_console->receiver().link(); }
    Console& console() { return *m_console; }
    EventLoop& loop() { return m_loop; }

private:
    DeviceConsole() = default;

    static bool write_settings(const QString& path, const QString& device, std::chrono::milliseconds pacing,
                               const QString& more)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        const QString text = QStringLiteral("[RS232]\nBaudrate=2400\nCOMMPORT=1\nInterval=%1\nDevice=%2\n%3")
                                 .arg(pacing.count()).arg(device, more);
        return file.write(text.toUtf8()) > 0;
    }

    QTemporaryDir m_dir;
    QtEventLoop m_loop;
    SilentDialogs m_dialogs;
    std::unique_ptr<Console> m_console;
};

} // namespace zorvan::bench
