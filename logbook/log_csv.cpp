// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_csv.h"

#include "csv_field.h"
#include "frame_fields.h"
#include "log_khz.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <functional>

namespace zorvan {

namespace {

// The column names, in the order of Column; the same text becomes the file's first line, and the
// reader checks each record's field count against it, so a new column must be added here, to
// Column, to fields_of and to field_readers together.
const QString header = QStringLiteral("Beginn;Ende;kHz;Modus;Bandbreite;Station;SINPO;dBµV;Spitze;Sprache;Ziel;ITU;Bemerkung");
// Each value indexes both the fields of a record and field_readers(); Columns, the last value, is
// their count, 13.
enum Column { Begin, End, Khz, Mode, Bandwidth, Station, Sinpo, Level, Peak, Language, Target, Itu, Remark, Columns };

// No value becomes an empty field, which read_level reads back as no value, so an entry without a
// level survives a round trip.
QString optional_number_text(const std::optional<int>& value) { return value ? QString::number(*value) : QString(); }

QStringList fields_of(const LogEntry& entry)
{
    // Sized to all columns first, so every field can be set by its Column index below.
    QStringList fields(Columns);
    fields[Begin] = utc_text(entry.begin);
    fields[End] = utc_text(entry.end);
    // Always with '.' as the decimal separator, the form read_khz reads back.
    fields[Khz] = frequency_khz_text(entry.frequency_10hz, u'.');
    fields[Mode] = mode_name(entry.mode);
    fields[Bandwidth] = bandwidth_name(entry.bandwidth);
    fields[Station] = entry.station;
    fields[Sinpo] = entry.sinpo;
    fields[Level] = optional_number_text(entry.level);
    fields[Peak] = optional_number_text(entry.peak);
    fields[Language] = entry.language;
    fields[Target] = entry.target;
    fields[Itu] = entry.itu;
    fields[Remark] = entry.remark;
    return fields;
}

// Each field is read into the entry, or says why it cannot be; in the order of the columns.
using FieldReader = std::function<QString(const QString& text, LogEntry& entry)>;

QString time_reason(const char* column, const QString& text)
{
    // Only tells the two kinds of failure apart: "2026-02-30T03:00:05Z" has the right shape, but
    // utc_of_text turns it down because no such day exists, so it gets the first message;
    // "15.12.2026" gets the second.
    static const QRegularExpression shape(QStringLiteral(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$)"));
    if (shape.match(text).hasMatch())
        return QStringLiteral("%1 „%2“ nennt einen Tag oder eine Uhrzeit, die es nicht gibt").arg(QLatin1String(column), text);
    return QStringLiteral("%1 „%2“ ist keine UTC-Zeit wie 2026-12-15T03:00:05Z").arg(QLatin1String(column), text);
}

QString read_begin(const QString& text, LogEntry& entry)
{
    // Set even when invalid; the reason returned then makes the entry be refused.
    entry.begin = utc_of_text(text);
    return entry.begin.isValid() ? QString() : time_reason("Beginn", text);
}

QString read_end(const QString& text, LogEntry& entry)
{
    // An empty end leaves the end invalid, meaning no end was set. This reader runs after
    // read_begin, and only when the begin was read, so end_error compares with a valid begin.
    if (text.isEmpty())
        return {};
    entry.end = utc_of_text(text);
    if (!entry.end.isValid())
        return time_reason("Ende", text);
    return end_error(entry.begin, entry.end);
}

QString read_khz(const QString& text, LogEntry& entry)
{
    const auto frequency = frequency_of_log_khz(text);
    if (!frequency)
        return QStringLiteral("kHz „%1“ ist keine Zahl mit höchstens zwei Nachkommastellen").arg(text);
    // The number is kept first, then checked against the receiver's range by frequency_error.
    entry.frequency_10hz = *frequency;
    return frequency_error(entry.frequency_10hz);
}

QString read_key(const QString& text, char& key, std::optional<char> (*of_name)(const QString&), const char* column)
{
    // The name readers give 0 for an empty text, so an empty column is read as an unknown key;
    // only a caption that no key has is refused.
    const auto digit = of_name(text);
    if (!digit)
        return QStringLiteral("%1 „%2“ ist keine Taste des Empfängers").arg(QLatin1String(column), text);
    key = *digit;
    return {};
}

QString read_level(const QString& text, std::optional<int>& level, const char* column)
{
    // An empty field leaves the level as no value. toInt refuses anything but a whole number, so
    // "40.5" or "40 dB" is refused.
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return QStringLiteral("%1 „%2“ ist keine ganze Zahl").arg(QString::fromUtf8(column), text);
    level = value;
    return {};
}

QString read_sinpo(const QString& text, LogEntry& entry)
{
    // The text is kept even when it is wrong; the entry is then refused anyway, and the message
    // names the text before sinpo_error's reason.
    entry.sinpo = text;
    const QString error = sinpo_error(text);
    return error.isEmpty() ? QString() : QStringLiteral("„%1“: %2").arg(text, error);
}

// A reader for a plain text field: it stores the text through the member pointer and never refuses
// it.
FieldReader text_into(QString LogEntry::*field)
{
    return [field](const QString& text, LogEntry& entry) {
        entry.*field = text;
        return QString();
    };
}

const std::array<FieldReader, Columns>& field_readers()
{
    // Built once, in the order of Column, so reader i reads field i. The lambdas bind the column
    // names for the messages.
    static const std::array<FieldReader, Columns> readers{
        read_begin,
        read_end,
        read_khz,
        [](const QString& text, LogEntry& entry) { return read_key(text, entry.mode, mode_of_name, "Modus"); },
        [](const QString& text, LogEntry& entry) {
            return read_key(text, entry.bandwidth, bandwidth_of_name, "Bandbreite");
        },
        text_into(&LogEntry::station),
        read_sinpo,
        [](const QString& text, LogEntry& entry) { return read_level(text, entry.level, "dBµV"); },
        [](const QString& text, LogEntry& entry) { return read_level(text, entry.peak, "Spitze"); },
        text_into(&LogEntry::language),
        text_into(&LogEntry::target),
        text_into(&LogEntry::itu),
        text_into(&LogEntry::remark),
    };
    return readers;
}

// The entry a record gives, or why it gives none.
std::optional<LogEntry> entry_of(const QStringList& fields, QString& reason)
{
    // A record with too few or too many fields is refused whole, before any field is read.
    if (fields.size() != Columns) {
        reason = field_count_reason(fields.size(), header);
        return std::nullopt;
    }
    LogEntry entry;
    // The caller passes an empty reason. Reading stops at the first field that fails, so the
    // reason names the first bad column, and later fields go unread.
    for (int column = 0; column < Columns && reason.isEmpty(); ++column)
        reason = field_readers()[static_cast<std::size_t>(column)](fields[column], entry);
    if (!reason.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

QByteArray log_csv(const std::vector<LogEntry>& entries)
{
    // The byte order mark and the header line come first, then one line per entry in the order
    // given.
    QByteArray bytes = utf8_bom + csv_line(header.split(u';'));
    for (const LogEntry& entry : entries)
        bytes += csv_line(fields_of(entry));
    return bytes;
}

LogCsvReading read_log_csv(const QByteArray& bytes)
{
    LogCsvReading reading;
    for (const CsvRecord& record : read_csv_records(bytes, header)) {
        QString reason = record.error;
        // A record the CSV reader already refused is not read field by field; its own error
        // becomes the reason.
        auto entry = reason.isEmpty() ? entry_of(record.fields, reason) : std::nullopt;
        if (entry) {
            reading.entries.push_back(std::move(*entry));
            // Kept in step with entries, so lines[i] is the line where entries[i] starts.
            reading.lines.push_back(record.line);
        } else {
            reading.refused.push_back({record.line, reason});
        }
    }
    return reading;
}

} // namespace zorvan
