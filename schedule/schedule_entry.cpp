// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule_entry.h"

#include "qrg_text.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace zorvan {

namespace {

constexpr int minutes_a_day = 24 * 60;
constexpr double highest_khz = 1'000'000.0;
constexpr std::int8_t last_week = -1;
// A leap year, so that a day of the year may be 29 February.
constexpr int any_leap_year = 2000;

// Day names as the schedule writes them, Monday first; digits 1 ... 7 mean the same.
constexpr std::array<const char*, 7> day_names{"mo", "tu", "we", "th", "fr", "sa", "su"};
constexpr std::array<const char*, 12> month_names{"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<const char*, 2> irregular_marks{"irr", "alt"};

// The day texts beside the week lists, lower case: "01st", "1.sa" or "2nd su", "last sa", "24dec".
const QRegularExpression month_day_form(QStringLiteral("^(\\d{1,2})(?:st|nd|rd|th)$"));
const QRegularExpression nth_weekday_form(QStringLiteral("^(?:([1-5])(?:\\.|st|nd|rd|th)|(last))\\s*([a-z]{2})$"));
const QRegularExpression date_form(QStringLiteral("^(\\d{1,2})\\s*([a-z]{3})$"));

enum Field { Khz, Time, Days, Itu, Station, Language, Target, Remarks, Persistence, Start, Stop };

template <std::size_t N>
int index_of(const std::array<const char*, N>& names, QStringView name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// The day at `pos` (a name or a digit), moving past it; -1 when none stands there.
int read_day(const QString& text, qsizetype& pos)
{
    const QChar c = text[pos];
    if (c >= u'1' && c <= u'7') {
        ++pos;
        return c.unicode() - u'1';
    }
    const int day = index_of(day_names, QStringView(text).mid(pos, 2));
    if (day >= 0)
        pos += 2;
    return day;
}

// Ranges may wrap over the week's end ("Sa-Mo").
std::uint8_t day_range(int first, int last)
{
    std::uint8_t mask = 0;
    for (int day = first;; day = (day + 1) % 7) {
        mask |= static_cast<std::uint8_t>(1u << day);
        if (day == last)
            return mask;
    }
}

// "Mo-Fr", "Sa,Su", "1245", "Tu-Th,Sa".
bool read_day_list(const QString& text, ScheduleEntry& entry)
{
    std::uint8_t mask = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] == u',' || text[pos] == u' ') {
            ++pos;
            continue;
        }
        const int first = read_day(text, pos);
        if (first < 0)
            return false;
        int last = first;
        if (pos < text.size() && text[pos] == u'-') {
            ++pos;
            last = pos < text.size() ? read_day(text, pos) : -1;
            if (last < 0)
                return false;
        }
        mask |= day_range(first, last);
    }
    if (!mask)
        return false;
    entry.days = mask;
    return true;
}

// "01st", "15th": that day of every month.
bool read_month_day(const QString& text, ScheduleEntry& entry)
{
    const QRegularExpressionMatch match = month_day_form.match(text);
    const int day = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (day < 1 || day > 31)
        return false;
    entry.month_day = static_cast<std::int8_t>(day);
    return true;
}

// "1.Sa", "2nd Su", "last Sa": one weekday of the month, counted from its start or its end.
bool read_nth_weekday(const QString& text, ScheduleEntry& entry)
{
    const QRegularExpressionMatch match = nth_weekday_form.match(text);
    const int day = match.hasMatch() ? index_of(day_names, match.capturedView(3)) : -1;
    if (day < 0)
        return false;
    entry.days = static_cast<std::uint8_t>(1u << day);
    entry.week = match.hasCaptured(2) ? last_week : static_cast<std::int8_t>(match.captured(1).toInt());
    return true;
}

// "24Dec", "15Aug": that day of the year.
bool read_date_of_year(const QString& text, ScheduleEntry& entry)
{
    const QRegularExpressionMatch match = date_form.match(text);
    if (!match.hasMatch())
        return false;
    const int month = index_of(month_names, match.capturedView(2)) + 1;
    const int day = match.captured(1).toInt();
    if (!QDate::isValid(any_leap_year, month, day))
        return false;
    entry.on_date = static_cast<std::int16_t>(month * 100 + day);
    return true;
}

// Each reader changes the entry only when it reads the text.
using DayReader = bool (*)(const QString&, ScheduleEntry&);
// In this order: "4th" is the fourth of the month, not Thursday twice.
constexpr std::array<DayReader, 4> day_readers{read_month_day, read_nth_weekday, read_date_of_year, read_day_list};

// A day text none of the readers places (a holiday name, "Ram", "tent") counts as
// irregular on every day rather than never: the listener still learns who may be on.
void read_days(const QString& field, ScheduleEntry& entry)
{
    QString text = field.trimmed().toLower();
    for (const char* mark : irregular_marks) {
        if (text.contains(QLatin1String(mark))) {
            entry.irregular = true;
            text.remove(QLatin1String(mark));
        }
    }
    text = text.trimmed();
    if (text.isEmpty())
        return;
    for (const DayReader reader : day_readers) {
        if (reader(text, entry))
            return;
    }
    entry.irregular = true;
}

std::optional<int> two_digits(const QString& text, qsizetype pos)
{
    const auto digit = [&](qsizetype at) { return text[at] >= u'0' && text[at] <= u'9'; };
    if (!digit(pos) || !digit(pos + 1))
        return std::nullopt;
    return (text[pos].unicode() - u'0') * 10 + (text[pos + 1].unicode() - u'0');
}

// "HHMM" as minutes after midnight; "2400" is the end of the day.
std::optional<int> clock_minutes(const QString& text)
{
    const auto hours = two_digits(text, 0);
    const auto minutes = two_digits(text, 2);
    if (!hours || !minutes || *minutes > 59 || *hours * 60 + *minutes > minutes_a_day)
        return std::nullopt;
    return *hours * 60 + *minutes;
}

bool read_time(const QString& field, ScheduleEntry& entry)
{
    const QString text = field.trimmed();
    if (text.size() != 9 || text[4] != u'-')
        return false;
    const auto start = clock_minutes(text.left(4));
    const auto stop = clock_minutes(text.mid(5));
    if (!start || !stop)
        return false;
    entry.start = static_cast<std::int16_t>(*start);
    entry.stop = static_cast<std::int16_t>(*stop);
    return true;
}

// "DDMM" as month * 100 + day; empty is 0, no bound. A "[MMYY]" after the date, or in
// place of it, is the month the row was last confirmed: no bound, passed over.
std::optional<std::int16_t> read_date(const QString& field, QString& why)
{
    QString text = field.trimmed();
    const qsizetype bracket = text.indexOf(u'[');
    if (bracket >= 0 && text.endsWith(u']'))
        text = text.left(bracket).trimmed();
    if (text.isEmpty())
        return std::int16_t{0};
    const auto day = text.size() == 4 ? two_digits(text, 0) : std::nullopt;
    const auto month = text.size() == 4 ? two_digits(text, 2) : std::nullopt;
    if (!day || !month) {
        why = QStringLiteral("hat kein Datum der Form TTMM");
        return std::nullopt;
    }
    if (!QDate::isValid(any_leap_year, *month, *day)) {
        why = QStringLiteral("hat ein Datum, das es nicht gibt (%1.%2.)").arg(text.left(2), text.mid(2));
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*month * 100 + *day);
}

int month_day(const QDate& date) { return date.month() * 100 + date.day(); }

QDate last_sunday(int year, int month)
{
    const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    return last.addDays(-(last.dayOfWeek() % 7));
}

// A schedule covers one season: winter from the last Sunday of October to the day before
// the last Sunday of March, summer the rest of the year. A row with one date bound runs
// to the edge of the season that bound lies in, so a winter row holds across the new year.
struct Seasons {
    int summer_first = 0; // month * 100 + day
    int summer_last = 0;
    int winter_first = 0;
    int winter_last = 0;

    bool in_winter(int date) const { return date >= winter_first || date <= winter_last; }
    int first_of_season(int date) const { return in_winter(date) ? winter_first : summer_first; }
    int last_of_season(int date) const { return in_winter(date) ? winter_last : summer_last; }
};

// The edges fall on other days each year; those of the year looked at are close enough.
Seasons seasons_of(int year)
{
    const QDate summer = last_sunday(year, 3);
    const QDate winter = last_sunday(year, 10);
    return {month_day(summer), month_day(winter.addDays(-1)), month_day(winter), month_day(summer.addDays(-1))};
}

bool in_dates(const ScheduleEntry& entry, const QDate& date)
{
    if (!entry.first_date && !entry.last_date)
        return true;
    const int today = month_day(date);
    const Seasons seasons = seasons_of(date.year());
    const int first = entry.first_date ? entry.first_date : seasons.first_of_season(entry.last_date);
    const int last = entry.last_date ? entry.last_date : seasons.last_of_season(entry.first_date);
    // A range over the new year (a winter season, "2510" to "2903") wraps.
    if (first <= last)
        return today >= first && today <= last;
    return today >= first || today <= last;
}

// The first seven days of a month hold its first Saturday, the next seven its second;
// the last Saturday is the one a week before the next month.
bool in_week(const ScheduleEntry& entry, const QDate& date)
{
    if (entry.week == last_week)
        return date.addDays(7).month() != date.month();
    return entry.week == 0 || (date.day() - 1) / 7 + 1 == entry.week;
}

// Whether a broadcast that starts on `date` is on that day.
bool on_day(const ScheduleEntry& entry, const QDate& date)
{
    return (entry.days >> (date.dayOfWeek() - 1) & 1u) && in_week(entry, date)
           && (!entry.month_day || entry.month_day == date.day())
           && (!entry.on_date || entry.on_date == month_day(date)) && in_dates(entry, date);
}

} // namespace

std::optional<ScheduleEntry> schedule_entry(const QStringList& fields, QString& why)
{
    if (fields.size() != schedule_fields) {
        why = QStringLiteral("hat nicht elf Felder");
        return std::nullopt;
    }
    ScheduleEntry entry;
    const auto khz = parse_plain_qrg(fields[Khz]);
    if (!khz || *khz <= 0.0 || *khz >= highest_khz) {
        why = QStringLiteral("hat keine Frequenz in kHz");
        return std::nullopt;
    }
    entry.hz = static_cast<std::int32_t>(std::lround(*khz * 1000.0));
    if (!read_time(fields[Time], entry)) {
        why = QStringLiteral("hat keine Zeit der Form HHMM-HHMM");
        return std::nullopt;
    }
    const auto first = read_date(fields[Start], why);
    const auto last = first ? read_date(fields[Stop], why) : std::nullopt;
    if (!last)
        return std::nullopt;
    entry.first_date = *first;
    entry.last_date = *last;
    read_days(fields[Days], entry);
    entry.khz = fields[Khz].trimmed();
    entry.time = fields[Time].trimmed();
    entry.day_text = fields[Days].trimmed();
    entry.itu = fields[Itu].trimmed();
    entry.station = fields[Station].trimmed();
    entry.language = fields[Language].trimmed();
    entry.target = fields[Target].trimmed();
    entry.remarks = fields[Remarks].trimmed();
    return entry;
}

bool on_air(const ScheduleEntry& entry, const QDateTime& utc)
{
    const QDateTime at = utc.toUTC();
    const int minute = at.time().hour() * 60 + at.time().minute();
    QDate day = at.date();
    const int stop = entry.start == entry.stop ? entry.start + 1 : entry.stop;
    if (entry.start < stop) {
        if (minute < entry.start || minute >= stop)
            return false;
    } else {
        if (minute < entry.start && minute >= stop)
            return false;
        // The part after midnight belongs to the broadcast that began the day before.
        if (minute < stop)
            day = day.addDays(-1);
    }
    return on_day(entry, day);
}

} // namespace zorvan
