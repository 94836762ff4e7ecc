// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command_line.h"
#include "console.h"
#include "fake_dialogs.h"
#include "virtual_event_loop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zorvan {

// The console over the simulated receiver in virtual time, in a folder of its own (the
// station file lands in the working directory) with its own settings file.
class ConsoleInFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous_dir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }

    void TearDown() override
    {
        console.reset();
        QDir::setCurrent(m_previous_dir);
    }

    // Makes the console, without showing its window.
    void make(const QString& ini_text, CommandLine command = {})
    {
        QFile ini(path(QStringLiteral("Zorvan.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(ini_text.toUtf8());
        ini.close();
        command.simulator = true;
        command.ini_file = ini.fileName();
        console = std::make_unique<Console>(loop, command, m_dir.path(), &dialogs);
    }

    void start(const QString& ini_text, CommandLine command = {})
    {
        make(ini_text, std::move(command));
        ASSERT_TRUE(console);
        console->window().show();
        console->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&console->window()));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    VirtualEventLoop loop;
    // Answers the console's dialogs: each question yes, each file dialog cancelled until a
    // test chooses a file.
    testing::FakeDialogs dialogs;
    testing::FakeFileChooser& files = dialogs.files;
    FakePrompter& prompter = dialogs.prompter;
    std::unique_ptr<Console> console;

private:
    QTemporaryDir m_dir;
    QString m_previous_dir;
};

} // namespace zorvan
