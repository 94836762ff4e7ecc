// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_csv.h"

#include "csv_field.h"
#include "qrg_text.h"

#include <QLocale>
#include <QStringList>

#include <optional>
#include <utility>

namespace zorvan {

namespace {

const QString header = QStringLiteral("Station;QRG;M;B");
constexpr qsizetype field_count = 4;
constexpr QChar separator = u';';
constexpr QChar quote = u'"';
const QByteArray line_end("\r\n");

// One record of the file, which may run over several lines inside quotes.
struct Record {
    QStringList fields;
    QString error;
    std::size_t next_line = 0;
};

// Reads the record that starts on line `first`.
class RecordReader {
public:
    RecordReader(const std::vector<TextLine>& lines, std::size_t first) : m_lines(lines), m_line(first) {}

    Record read()
    {
        QString error;
        while (error.isEmpty() && !at_record_end())
            error = step();
        if (!error.isEmpty())
            return {{}, error, m_line + 1};
        m_fields << m_field;
        return {m_fields, {}, m_line + 1};
    }

private:
    const QString& text() const { return m_lines[m_line].text; }

    // Outside quotes, the line end (with a carriage return before it) ends the record.
    bool at_record_end() const
    {
        if (m_in_quotes)
            return false;
        const qsizetype rest = text().size() - m_pos;
        return rest == 0 || (rest == 1 && text()[m_pos] == u'\r');
    }

    QString step()
    {
        if (!m_lines[m_line].valid_utf8)
            return not_utf8_reason();
        if (m_pos == text().size())
            return next_line();
        const QChar c = text()[m_pos++];
        if (m_in_quotes)
            return in_quotes(c);
        if (c == separator) {
            m_fields << m_field;
            m_field.clear();
            m_after_quote = false;
            return {};
        }
        if (m_after_quote)
            return QStringLiteral("hat nach einem schließenden Anführungszeichen noch Text im Feld");
        if (c == quote && m_field.isEmpty())
            m_in_quotes = true;
        else
            m_field += c;
        return {};
    }

    QString in_quotes(QChar c)
    {
        if (c != quote) {
            m_field += c;
            return {};
        }
        if (m_pos < text().size() && text()[m_pos] == quote) {
            m_field += quote;
            ++m_pos;
            return {};
        }
        m_in_quotes = false;
        m_after_quote = true;
        return {};
    }

    // A quoted field goes on over the line end, which it keeps.
    QString next_line()
    {
        if (m_line + 1 >= m_lines.size())
            return QStringLiteral("hat ein Anführungszeichen, das nicht geschlossen wird");
        ++m_line;
        m_pos = 0;
        m_field += u'\n';
        return {};
    }

    const std::vector<TextLine>& m_lines;
    std::size_t m_line;
    qsizetype m_pos = 0;
    QStringList m_fields;
    QString m_field;
    bool m_in_quotes = false;
    bool m_after_quote = false;
};

bool is_digit_1_to_8(const QString& text)
{
    return text.size() == 1 && text[0] >= u'1' && text[0] <= u'8';
}

// The station a record gives, or why it gives none.
std::optional<StationRecord> station_of(const QStringList& fields, QString& reason)
{
    if (fields.size() != field_count) {
        reason = QStringLiteral("hat %1 statt 4 Felder Station;QRG;M;B").arg(fields.size());
        return std::nullopt;
    }
    const auto khz = parse_qrg(fields[1]);
    const QString mode = fields[2].trimmed();
    const QString bandwidth = fields[3].trimmed();
    if (!khz)
        reason = QStringLiteral("Frequenz „%1“ ist keine Zahl in kHz").arg(fields[1]);
    else if (!receivable_khz(*khz))
        reason = not_receivable_reason(fields[1].trimmed());
    else if (!is_digit_1_to_8(mode))
        reason = QStringLiteral("Modus „%1“ ist keine Ziffer von 1 bis 8").arg(fields[2]);
    else if (!is_digit_1_to_8(bandwidth))
        reason = QStringLiteral("Bandbreite „%1“ ist keine Ziffer von 1 bis 8").arg(fields[3]);
    if (!reason.isEmpty())
        return std::nullopt;
    return StationRecord{fields[0], khz, mode, bandwidth};
}

bool skipped(const QString& line)
{
    return line.trimmed().isEmpty() || line.startsWith(u'#');
}

bool is_header(const QString& line) { return line.trimmed().compare(header, Qt::CaseInsensitive) == 0; }

// kHz as exactly as the number holds it, with at least the two decimals the grid shows.
QString khz_text(double khz)
{
    QString text = QString::number(khz, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text += u'.';
    for (qsizetype i = decimals; i < 2; ++i)
        text += u'0';
    return text;
}

} // namespace

StationList read_station_csv(const QByteArray& bytes)
{
    const std::vector<TextLine> lines = split_utf8_lines(bytes);
    StationList list;
    bool header_possible = true;
    for (std::size_t i = 0; i < lines.size();) {
        const int line_number = static_cast<int>(i) + 1;
        if (lines[i].valid_utf8 && skipped(lines[i].text)) {
            ++i;
            continue;
        }
        if (std::exchange(header_possible, false) && is_header(lines[i].text)) {
            ++i;
            continue;
        }
        const Record record = RecordReader(lines, i).read();
        i = record.next_line;
        QString reason = record.error;
        const auto station = reason.isEmpty() ? station_of(record.fields, reason) : std::nullopt;
        if (station)
            list.add(line_number, *station);
        else
            list.refuse(line_number, reason);
    }
    return list;
}

QByteArray station_csv_header() { return QByteArray("\xEF\xBB\xBF") + header.toUtf8() + line_end; }

QByteArray station_csv_row(const StationRecord& record)
{
    const QStringList fields{csv_field(record.Station), record.QRG ? khz_text(*record.QRG) : QString(),
                             csv_field(record.M), csv_field(record.B)};
    return fields.join(separator).toUtf8() + line_end;
}

} // namespace zorvan
