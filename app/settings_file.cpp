#include "settings_file.h"

#include "event_loop.h"
#include "serial_port.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>

namespace zorvan {

namespace {

// The reader stores at most this many characters and a terminating NUL in its
// 2048-character value area.
constexpr qsizetype value_area_chars = 2047;
const QString line_section = QStringLiteral("RS232");

std::optional<QString> find_value(const QString& section, const QString& key, const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromLocal8Bit(in.readAll()).split(u'\n');
    bool in_section = false;
    for (QString line : lines) {
        line = line.trimmed(); // also drops the CR of a CRLF line end
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            in_section = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in_section)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

QString problem(const QString& file, const QString& key, const QString& value, const QString& kept)
{
    if (value == setting_missing)
        return QStringLiteral("%1: [%2] %3 fehlt, es gilt %4").arg(file, line_section, key, kept);
    return QStringLiteral("%1: [%2] %3=%4 ist ungültig, es gilt %5").arg(file, line_section, key, value, kept);
}

} // namespace

QString ini_path(const QString& executable_dir)
{
    return QDir::toNativeSeparators(QDir(executable_dir).filePath(QStringLiteral("Zorvan.ini")));
}

QString read_setting(const QString& section, const QString& key, const QString& fallback,
                     const QString& file)
{
    return find_value(section, key, file).value_or(fallback).left(value_area_chars);
}

PortSettings load_port_settings(SerialPort& port, Timer& senden, const QString& file)
{
    PortSettings result;
    const auto read = [&](const QString& key) { return read_setting(line_section, key, setting_missing, file); };

    const QString baud = read(QStringLiteral("Baudrate"));
    bool baud_ok = false;
    const int baud_rate = baud.toInt(&baud_ok);
    if (!baud_ok || baud_rate <= 0 || !port.set_settings(baud + QStringLiteral(",e,7,2")))
        result.problems << problem(file, QStringLiteral("Baudrate"), baud, port.settings());

    const QString number = read(QStringLiteral("COMMPORT"));
    bool number_ok = false;
    const short port_number = number.toShort(&number_ok);
    if (number_ok && port_number > 0)
        port.set_port_number(port_number);
    else
        result.problems << problem(file, QStringLiteral("COMMPORT"), number, QString::number(port.port_number()));

    const QString interval = read(QStringLiteral("Interval"));
    bool interval_ok = false;
    const int interval_ms = interval.toInt(&interval_ok);
    if (interval_ok && interval_ms > 0)
        senden.set_interval(std::chrono::milliseconds(interval_ms));
    else
        result.problems << problem(file, QStringLiteral("Interval"), interval,
                                   QString::number(senden.interval().count()));

    result.caption = QStringLiteral("Zorvan %1 %2, TX-Intervall %3ms")
                         .arg(port.line_name(), port.settings(), QString::number(senden.interval().count()));
    return result;
}

} // namespace zorvan
