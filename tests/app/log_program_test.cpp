// SPDX-License-Identifier: GPL-3.0-or-later
// The built console on an X server of its own with the simulated receiver, the log made
// from the keyboard as an operator makes it, and exported as a logging program reads it.
#include "file_contents.h"
#include "other_program.h"
#include "x_screen.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zorvan {
namespace {

using testing::patience;
using testing::waiting_ms;

class LogProgramTest : public testing::ScreenTest {
protected:
    // The log's entries as another program reads them: frequency (10 Hz), mode, bandwidth, level.
    QStringList entries() const
    {
        testing::OtherProgram sql(dir.filePath("zorvan.mdb"));
        QSqlQuery rows = sql.query(QStringLiteral("SELECT frequenz_10hz, modus, bandbreite, pegel FROM logbuch ORDER BY id"));
        QStringList seen;
        while (rows.next())
            seen << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                rows.value(3).toString()}
                        .join(u'|');
        return seen;
    }

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QProcess console;
};

TEST_F(LogProgramTest, F10AndCtrlLMakeAnEntryFromTheReceiverThatTheExportCarries)
{
    console.setProcessEnvironment(environment(elsewhere.path()));
    console.setWorkingDirectory(dir.path());
    console.start(QStringLiteral(ZORVAN_CONSOLE_PATH), {QStringLiteral("--simulator"), QStringLiteral("--open-port")});
    ASSERT_TRUE(console.waitForStarted());
    const QString main = screen->box(QStringLiteral("Zorvan.*"));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    screen->press(main, QStringLiteral("F10"));
    const QString log = screen->box(QStringLiteral("Logbuch"));
    ASSERT_FALSE(log.isEmpty()) << "F10 opened no Logbuch";

    // The simulated receiver answers within a second of the line's opening; until its
    // first frame and level an entry lacks them, so the operator tries again.
    QStringList made;
    const auto complete = [&made] { return !made.isEmpty() && !made.back().startsWith(u'|') && !made.back().endsWith(u'|'); };
    const QDeadlineTimer deadline(patience);
    while (!deadline.hasExpired() && !complete()) {
        screen->press(main, QStringLiteral("ctrl+l"));
        const int before = static_cast<int>(made.size());
        const QDeadlineTimer written(patience);
        while (!written.hasExpired() && (made = entries()).size() == before)
            QTest::qWait(50);
    }
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.back().section(u'|', 0, 2), QStringLiteral("945000|1|5")) << made.join(u' ').toStdString();
    EXPECT_FALSE(made.back().section(u'|', 3).isEmpty()) << "a level";
    console.terminate();
    ASSERT_TRUE(console.waitForFinished(waiting_ms(patience)));

    QProcess exporter;
    exporter.setProcessEnvironment(environment(elsewhere.path()));
    exporter.setWorkingDirectory(dir.path());
    exporter.start(QStringLiteral(ZORVAN_CONSOLE_PATH), {QStringLiteral("--export-log"), QStringLiteral("log.adi")});
    ASSERT_TRUE(exporter.waitForFinished(waiting_ms(patience)));
    EXPECT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().constData();
    const QByteArray adi = testing::read_file(dir.filePath("log.adi"));
    EXPECT_TRUE(adi.contains("<FREQ:7>9.45000 <MODE:2>CW")) << adi.constData();
    EXPECT_EQ(adi.count("<EOR>"), made.size());
}

} // namespace
} // namespace zorvan
