// SPDX-License-Identifier: GPL-3.0-or-later
#include "adif_export.h"

#include "frame_fields.h"
#include "receiver_keys.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <charconv>

namespace zorvan {

namespace {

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

// A text's line breaks (LF, CR LF or CR) as `line_break`: COMMENT holds the remark on one
// line, NOTES as typed, with its lines ending in CR LF as ADIF's do.
QString with_line_breaks(const QString& text, const QString& line_break)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', line_break);
}

// Appends `value` in decimal, with zeros before it up to `width` digits.
void append_number(QByteArray& out, int value, int width = 0)
{
    std::array<char, 12> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    for (auto count = end - digits.data(); count < width; ++count)
        out += '0';
    out.append(digits.data(), end - digits.data());
}

// Loggers refuse a record without CALL; a station not yet known is written as such.
QString call_of(const LogEntry& entry)
{
    if (!entry.station.trimmed().isEmpty())
        return entry.station;
    const QString khz = frequency_khz_text(entry.frequency_10hz, u'.');
    return khz.isEmpty() ? QStringLiteral("UNID") : QStringLiteral("UNID ") + khz;
}

// Fields are written as <NAME:length>value with the length in bytes; an empty one is left
// out. A log of a hundred thousand entries is written within a second, so values are
// put together in one reused buffer rather than in a string each.
class FieldWriter {
public:
    FieldWriter(QByteArray& out, const char* separator) : m_out(out), m_separator(separator) {}

    void add_bytes(const char* name, QByteArrayView value)
    {
        if (value.isEmpty())
            return;
        m_out += '<';
        m_out += name;
        m_out += ':';
        append_number(m_out, static_cast<int>(value.size()));
        m_out += '>';
        m_out += value;
        m_out += m_separator;
    }

    void add(const char* name, const QString& value)
    {
        if (!is_ascii(value)) {
            add_bytes(name, ascii_folded(value));
            return;
        }
        m_value.resize(value.size());
        std::transform(value.begin(), value.end(), m_value.begin(), [](QChar c) { return static_cast<char>(c.unicode()); });
        add_bytes(name, m_value);
    }

    void add_date(const char* name, QDate date)
    {
        m_value.clear();
        append_number(m_value, date.year(), 4);
        append_number(m_value, date.month(), 2);
        append_number(m_value, date.day(), 2);
        add_bytes(name, m_value);
    }

    void add_time(const char* name, QTime time)
    {
        m_value.clear();
        append_number(m_value, time.hour(), 2);
        append_number(m_value, time.minute(), 2);
        append_number(m_value, time.second(), 2);
        add_bytes(name, m_value);
    }

    // The frequency in MHz with every digit the log keeps: 597500 (5975.00 kHz) is 5.97500.
    void add_mhz(const char* name, qint32 frequency_10hz)
    {
        if (frequency_10hz < 0)
            return;
        m_value.clear();
        append_number(m_value, frequency_10hz / 100000);
        m_value += '.';
        append_number(m_value, frequency_10hz % 100000, 5);
        add_bytes(name, m_value);
    }

    void add_number(const char* name, const std::optional<int>& value)
    {
        if (!value)
            return;
        m_value.clear();
        append_number(m_value, *value);
        add_bytes(name, m_value);
    }

private:
    QByteArray& m_out;
    const char* m_separator = " ";
    QByteArray m_value;
};

void write_header(QByteArray& out, const QString& program_version, const QDateTime& now)
{
    out += "Zorvan console reception log\r\n";
    FieldWriter header(out, "\r\n");
    header.add_bytes("ADIF_VER", "3.1.4");
    header.add_bytes("PROGRAMID", "ZORVAN");
    header.add("PROGRAMVERSION", program_version);
    header.add("CREATED_TIMESTAMP", now.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
    out += "<EOH>\r\n\r\n";
}

void write_mode(FieldWriter& record, const LogEntry& entry)
{
    const auto reception = reception_of(QString(QLatin1Char(entry.mode)));
    if (!reception)
        return;
    record.add_bytes("MODE", adif_modes[static_cast<std::size_t>(*reception)]);
    if (*reception == Reception::Sideband)
        record.add_bytes("SUBMODE", entry.bandwidth == lower_sideband_key ? "LSB" : "USB");
}

void write_record(QByteArray& out, const LogEntry& entry)
{
    const QDateTime begin = entry.begin.toUTC();
    const QDateTime end = entry.end.isValid() ? entry.end.toUTC() : QDateTime();
    FieldWriter record(out, " ");
    if (begin.isValid()) {
        record.add_date("QSO_DATE", begin.date());
        record.add_time("TIME_ON", begin.time());
    }
    if (end.isValid() && end.date() != begin.date())
        record.add_date("QSO_DATE_OFF", end.date());
    if (end.isValid())
        record.add_time("TIME_OFF", end.time());
    record.add("CALL", call_of(entry));
    record.add_mhz("FREQ", entry.frequency_10hz);
    write_mode(record, entry);
    record.add_bytes("SWL", "Y");
    record.add("COMMENT", with_line_breaks(entry.remark, QStringLiteral("; ")));
    record.add("NOTES", with_line_breaks(entry.remark, QStringLiteral("\r\n")));
    record.add("APP_ZORVAN_SINPO", entry.sinpo);
    record.add("APP_ZORVAN_LANGUAGE", entry.language);
    record.add("APP_ZORVAN_TARGET", entry.target);
    record.add("APP_ZORVAN_ITU", entry.itu);
    record.add_number("APP_ZORVAN_LEVEL", entry.level);
    record.add_number("APP_ZORVAN_PEAK", entry.peak);
    out += "<EOR>\r\n";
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
    // Growing a file of tens of megabytes step by step copies it over and over.
    constexpr qsizetype typical_record_bytes = 400;
    AdifFile file;
    file.bytes.reserve(typical_record_bytes * static_cast<qsizetype>(entries.size() + 1));
    write_header(file.bytes, program_version, now);
    for (const LogEntry& entry : entries) {
        write_record(file.bytes, entry);
        if (needs_folding(entry))
            ++file.folded_entries;
    }
    return file;
}

} // namespace zorvan
