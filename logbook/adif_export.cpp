// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif_export.h"

#include "log_khz.h"
#include "receiver_keys.h"

#include <algorithm>
#include <array>

namespace zorvan {

namespace {

const QByteArray line_end("\r\n");

// German readers expect these spelt out, not stripped: "Oesterreich", not "Osterreich".
struct Spelling {
    char32_t letter;
    const char* ascii;
};
constexpr std::array<Spelling, 7> german_spellings{{
    {U'Ä', "Ae"},
    {U'ä', "ae"},
    {U'Ö', "Oe"},
    {U'ö', "oe"},
    {U'Ü', "Ue"},
    {U'ü', "ue"},
    {U'ß', "ss"},
}};

// ADIF's modes for what a mode key receives; a sideband also names which one.
constexpr std::array<const char*, receptions> adif_modes{"CW", "AM", "SSB", "FM"};

bool is_ascii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A letter with its accents as separate marks (compatibility forms too: "ﬁ" is "fi")
// keeps what is ASCII of it; anything else has no ASCII form.
QByteArray ascii_of(char32_t code_point)
{
    const auto spelling = std::find_if(german_spellings.begin(), german_spellings.end(),
                                       [code_point](const Spelling& s) { return s.letter == code_point; });
    if (spelling != german_spellings.end())
        return spelling->ascii;
    const QString decomposed = QString::fromUcs4(&code_point, 1).normalized(QString::NormalizationForm_KD);
    QByteArray ascii;
    for (const QChar c : decomposed) {
        if (c.unicode() < 0x80)
            ascii += static_cast<char>(c.unicode());
        else if (!c.isMark())
            return QByteArrayLiteral("?");
    }
    return ascii.isEmpty() ? QByteArrayLiteral("?") : ascii;
}

// The remark on one line, for COMMENT, which holds no line break.
QString on_one_line(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("; "));
}

// The remark as typed, for NOTES, whose lines ADIF ends in CR LF.
QString in_crlf_lines(const QString& text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\r\n"));
}

// The frequency in MHz with every digit the log keeps: 597500 (5975.00 kHz) is 5.97500.
QByteArray mhz_text(qint32 frequency_10hz)
{
    if (frequency_10hz < 0)
        return {};
    return QStringLiteral("%1.%2").arg(frequency_10hz / 100000).arg(frequency_10hz % 100000, 5, 10, QLatin1Char('0')).toLatin1();
}

// Loggers refuse a record without CALL; a station not yet known is written as such.
QString call_of(const LogEntry& entry)
{
    if (!entry.station.trimmed().isEmpty())
        return entry.station;
    const QString khz = log_khz_text(entry.frequency_10hz);
    return khz.isEmpty() ? QStringLiteral("UNID") : QStringLiteral("UNID ") + khz;
}

QByteArray optional_number(const std::optional<int>& value) { return value ? QByteArray::number(*value) : QByteArray(); }

// Fields are written as <NAME:length>value with the length in bytes; an empty one is left out.
class FieldWriter {
public:
    explicit FieldWriter(QByteArray& out, const QByteArray& separator) : m_out(out), m_separator(separator) {}

    void add(const char* name, const QByteArray& value)
    {
        if (value.isEmpty())
            return;
        m_out += '<';
        m_out += name;
        m_out += ':';
        m_out += QByteArray::number(value.size());
        m_out += '>';
        m_out += value;
        m_out += m_separator;
    }
    void add(const char* name, const QString& value) { add(name, ascii_folded(value)); }

private:
    QByteArray& m_out;
    QByteArray m_separator;
};

void write_header(QByteArray& out, const QString& program_version, const QDateTime& now)
{
    out += "Zorvan console reception log" + line_end;
    FieldWriter header(out, line_end);
    header.add("ADIF_VER", QByteArrayLiteral("3.1.4"));
    header.add("PROGRAMID", QByteArrayLiteral("ZORVAN"));
    header.add("PROGRAMVERSION", program_version);
    header.add("CREATED_TIMESTAMP", now.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
    out += "<EOH>" + line_end + line_end;
}

void write_mode(FieldWriter& record, const LogEntry& entry)
{
    const auto reception = reception_of(QString(QLatin1Char(entry.mode)));
    if (!reception)
        return;
    record.add("MODE", QByteArray(adif_modes[static_cast<std::size_t>(*reception)]));
    if (*reception == Reception::Sideband)
        record.add("SUBMODE", entry.bandwidth == lower_sideband_key ? QByteArrayLiteral("LSB") : QByteArrayLiteral("USB"));
}

void write_record(QByteArray& out, const LogEntry& entry)
{
    static const QString date_format = QStringLiteral("yyyyMMdd");
    static const QString time_format = QStringLiteral("HHmmss");
    const QDateTime begin = entry.begin.toUTC();
    const QDateTime end = entry.end.isValid() ? entry.end.toUTC() : QDateTime();
    FieldWriter record(out, QByteArrayLiteral(" "));
    record.add("QSO_DATE", begin.toString(date_format));
    record.add("TIME_ON", begin.toString(time_format));
    if (end.isValid() && end.date() != begin.date())
        record.add("QSO_DATE_OFF", end.toString(date_format));
    if (end.isValid())
        record.add("TIME_OFF", end.toString(time_format));
    record.add("CALL", call_of(entry));
    record.add("FREQ", mhz_text(entry.frequency_10hz));
    write_mode(record, entry);
    record.add("SWL", QByteArrayLiteral("Y"));
    record.add("COMMENT", on_one_line(entry.remark));
    record.add("NOTES", in_crlf_lines(entry.remark));
    record.add("APP_ZORVAN_SINPO", entry.sinpo);
    record.add("APP_ZORVAN_LANGUAGE", entry.language);
    record.add("APP_ZORVAN_TARGET", entry.target);
    record.add("APP_ZORVAN_ITU", entry.itu);
    record.add("APP_ZORVAN_LEVEL", optional_number(entry.level));
    record.add("APP_ZORVAN_PEAK", optional_number(entry.peak));
    out += "<EOR>" + line_end;
}

bool needs_folding(const LogEntry& entry)
{
    const std::array<const QString*, 6> texts{&entry.station, &entry.sinpo,  &entry.language,
                                              &entry.target,  &entry.itu,    &entry.remark};
    return !std::all_of(texts.begin(), texts.end(), [](const QString* text) { return is_ascii(*text); });
}

} // namespace

QByteArray ascii_folded(const QString& text)
{
    if (is_ascii(text))
        return text.toLatin1();
    QByteArray ascii;
    // Composed first, so a letter typed as base and mark is one letter.
    for (const char32_t code_point : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (code_point < 0x80)
            ascii += static_cast<char>(code_point);
        else if (!QChar::isMark(code_point))
            ascii += ascii_of(code_point);
    }
    return ascii;
}

AdifFile adif_file(const std::vector<LogEntry>& entries, const QString& program_version, const QDateTime& now)
{
    AdifFile file;
    write_header(file.bytes, program_version, now);
    for (const LogEntry& entry : entries) {
        write_record(file.bytes, entry);
        if (needs_folding(entry))
            ++file.folded_entries;
    }
    return file;
}

} // namespace zorvan
