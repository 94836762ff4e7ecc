// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as anyone may have written it: it is read without harm, every value
// the port and the transmitter take is one they can use, a setting that cannot be used
// keeps the value in force and is named, and the caption says what is in force.

#include "check.h"
#include "settings_file.h"
#include "simulated_line.h"
#include "virtual_event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using zorvan::fuzz::check;

const QString section = QStringLiteral("RS232");

// One file for the whole run, rewritten for each input.
const QString& settings_path()
{
    static const QString path = [] {
        const QString made = QDir::temp().filePath(QStringLiteral("zorvan_settings_fuzz_%1.ini")
                                                      .arg(QCoreApplication::applicationPid()));
        std::atexit([] { QFile::remove(settings_path()); });
        return made;
    }();
    return path;
}

void write_file(const std::uint8_t* bytes, std::size_t size)
{
    QFile file(settings_path());
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the settings file can be written");
    file.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size));
}

void check_lookups(const zorvan::SettingsFile& settings)
{
    for (const char* key : {"Baudrate", "COMMPORT", "Interval", "Device"}) {
        const QString name = QString::fromLatin1(key);
        const auto value = settings.read_setting(section, name);
        check(!value || value->size() <= 2047, "a value has at most 2047 characters");
        check(!value || !value->contains(u'\n'), "a value never spans lines");
        check(settings.read_setting(section.toLower(), name.toUpper()) == value,
              "section and key names match without regard to case");
    }
}

// What a setting must do to the line and the timer, worked out on a line of its own.
struct Expected {
    QString line_settings = QStringLiteral("2400,e,7,2");
    std::int16_t port_number = 1;
    std::chrono::milliseconds interval{10};
    int problems = 0;
};

Expected expected_from(const zorvan::SettingsFile& settings, zorvan::EventLoop& loop)
{
    Expected expected;
    const auto read = [&](const char* key) { return settings.read_or_empty(section, QString::fromLatin1(key)); };
    zorvan::SimulatedLine probe(loop);
    bool ok = false;
    const QString baud = read("Baudrate");
    if (baud.toInt(&ok) > 0 && ok && probe.set_settings(baud + QStringLiteral(",e,7,2")))
        expected.line_settings = probe.settings();
    else
        ++expected.problems;
    const short number = read("COMMPORT").toShort(&ok);
    if (ok && number > 0)
        expected.port_number = number;
    else
        ++expected.problems;
    const int interval = read("Interval").toInt(&ok);
    if (ok && interval > 0)
        expected.interval = std::chrono::milliseconds(interval);
    else
        ++expected.problems;
    return expected;
}

void check_port_settings(const zorvan::SettingsFile& settings)
{
    zorvan::VirtualEventLoop loop;
    zorvan::SimulatedLine line(loop);
    const zorvan::PortSettings applied = zorvan::load_port_settings(line, std::chrono::milliseconds(10), settings);

    check(applied.caption
              == QStringLiteral("Zorvan %1 %2, TX-Intervall %3ms")
                     .arg(line.line_name(), line.settings(), QString::number(applied.send_interval.count())),
          "the caption says what the line and the transmitter hold");
    const Expected expected = expected_from(settings, loop);
    check(line.settings() == expected.line_settings, "the line takes a usable baud rate and keeps its own otherwise");
    check(line.port_number() == expected.port_number, "the port takes a usable number and keeps its own otherwise");
    check(applied.send_interval == expected.interval, "the transmitter takes a usable interval and keeps its own otherwise");
    check(applied.problems.size() == expected.problems, "each setting that cannot be used is named once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size > static_cast<std::size_t>(zorvan::SettingsFile::max_bytes))
        return 0;
    write_file(bytes, size);
    const zorvan::SettingsFile settings(settings_path());
    check(settings.error().isEmpty(), "a regular file of at most 1 MiB is read");
    check_lookups(settings);
    check_port_settings(settings);
    return 0;
}
