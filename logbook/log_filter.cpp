// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_filter.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace zorvan {

namespace {

// The frequencies a typed number stands for, in 10 Hz: a whole number every frequency of
// that kHz, one with decimals the one frequency.
struct Span {
    // Both ends are included, in 10 Hz steps.
    qint32 lowest;
    qint32 highest;
};

// 10 Hz steps per kHz.
constexpr qint32 per_khz = 100;
// Far above the receiver's range, and small enough that no sum overflows.
constexpr int longest_whole_part = 7;

std::optional<Span> span_of(const QString& whole, const QString& decimals)
{
    // Seven digits at most: 9999999 × 100 + 99 stays well below the qint32 limit.
    if (whole.size() > longest_whole_part)
        return std::nullopt;
    // For example, "6000" gives 600000 to 600099, and so every frequency in that kHz.
    const qint32 khz = whole.toInt() * per_khz;
    if (decimals.isEmpty())
        return Span{khz, khz + per_khz - 1};
    // One decimal means tenths: "5" is padded to "50", so "6000.5" gives 600050 and "6000.05"
    // gives 600005.
    const qint32 hundredths = decimals.leftJustified(2, u'0').toInt();
    return Span{khz + hundredths, khz + hundredths};
}

} // namespace

LogFilter::LogFilter(const QString& typed)
{
    const QString text = typed.trimmed();
    // A date is tried before a frequency, because "2026-12" would also match the frequency range
    // pattern. Only a text that is neither becomes a text search.
    if (text.isEmpty() || read_date(text) || read_frequency(text))
        return;
    m_kind = Kind::Text;
    m_text = text;
}

// A text of the form of a day or a month is one: a day that does not exist finds nothing.
bool LogFilter::read_date(const QString& text)
{
    static const QRegularExpression day(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    static const QRegularExpression month(QStringLiteral(R"(^\d{4}-\d{2}$)"));
    if (day.match(text).hasMatch()) {
        // A day that does not exist gives an invalid date, and matches then finds nothing.
        m_date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        m_kind = Kind::Day;
        return true;
    }
    if (month.match(text).hasMatch()) {
        // Stored as the month's first day; matches compares only the year and the month.
        m_date = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        m_kind = Kind::Month;
        return true;
    }
    return false;
}

bool LogFilter::read_frequency(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^(\d+)(?:[.,](\d{1,2}))?$)"));
    static const QRegularExpression range(
        QStringLiteral(R"(^(\d+)(?:[.,](\d{1,2}))?\s*-\s*(\d+)(?:[.,](\d{1,2}))?$)"));
    if (const auto one = number.match(text); one.hasMatch()) {
        const auto span = span_of(one.captured(1), one.captured(2));
        // A number that is too long is not a frequency and is searched as text.
        if (!span)
            return false;
        m_lowest_10hz = span->lowest;
        m_highest_10hz = span->highest;
        m_kind = Kind::Frequency;
        return true;
    }
    const auto both = range.match(text);
    if (!both.hasMatch())
        return false;
    auto from = span_of(both.captured(1), both.captured(2));
    auto to = span_of(both.captured(3), both.captured(4));
    if (!from || !to)
        return false;
    // Ordered by lower end, so "7000-6000" is the same as "6000-7000".
    if (from->lowest > to->lowest)
        std::swap(from, to);
    m_lowest_10hz = from->lowest;
    // The upper end's whole span is included: "6000-6100" gives 600000 to 610099.
    m_highest_10hz = to->highest;
    m_kind = Kind::Frequency;
    return true;
}

bool LogFilter::matches(const LogEntry& entry) const
{
    switch (m_kind) {
    case Kind::All:
        return true;
    case Kind::Day:
        // The day of the begin's QDateTime, so a reception that runs past midnight is found under
        // the day it began.
        return m_date.isValid() && entry.begin.date() == m_date;
    case Kind::Month: {
        const QDate began = entry.begin.date();
        return m_date.isValid() && began.year() == m_date.year() && began.month() == m_date.month();
    }
    case Kind::Frequency:
        return entry.frequency_10hz >= m_lowest_10hz && entry.frequency_10hz <= m_highest_10hz;
    case Kind::Text:
        // Only the station and the remark are searched, ignoring case.
        return entry.station.contains(m_text, Qt::CaseInsensitive) || entry.remark.contains(m_text, Qt::CaseInsensitive);
    }
    // Reached only for a value outside Kind.
    return false;
}

} // namespace zorvan
