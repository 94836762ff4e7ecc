// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_entry.h"

#include "receiver_keys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvan {

namespace {

// S9 lies at 34 dBµV, each S-unit below it is 6 dB, and above S9 the scale ends at +60.
constexpr int s9_dbuv = 34;
constexpr int db_per_s_unit = 6;
constexpr int highest_over_s9 = 60;
// 10 kHz and 30000 kHz, counted in 10 Hz steps.
constexpr qint32 lowest_10hz = 10 * 100;
constexpr qint32 highest_10hz = 30000 * 100;

QString key_name(char digit, const std::array<const char*, 8>& captions)
{
    // Digit '1' takes the first caption and '8' the last; 0, which means unknown, and any other
    // value give an empty name.
    if (digit < '1' || digit > '8')
        return {};
    return QString::fromLatin1(captions[static_cast<std::size_t>(digit - '1')]);
}

std::optional<char> key_of_name(const QString& name, const std::array<const char*, 8>& captions)
{
    // Empty means unknown and gives 0, not nullopt, so an empty field is accepted.
    if (name.isEmpty())
        return char{0};
    const auto found = std::find_if(captions.begin(), captions.end(),
                                    [&name](const char* caption) { return name == QLatin1String(caption); });
    if (found == captions.end())
        return std::nullopt;
    // The caption must match exactly; the one at index i gives the digit '1' + i.
    return static_cast<char>('1' + (found - captions.begin()));
}

} // namespace

QString sinpo_error(const QString& sinpo)
{
    if (sinpo.isEmpty())
        return {};
    const bool digits_1_to_5 = std::all_of(sinpo.begin(), sinpo.end(), [](QChar c) { return c >= u'1' && c <= u'5'; });
    // An empty text returned earlier, since all_of would also hold for it; now only five or three
    // digits, each 1 to 5, pass.
    if ((sinpo.size() == 5 || sinpo.size() == 3) && digits_1_to_5)
        return {};
    return QStringLiteral("SINPO sind fünf Ziffern von 1 bis 5 (SIO drei)");
}

QString frequency_error(qint32 frequency_10hz)
{
    // A negative value stands for an unknown frequency and is accepted; so is any value from 10 to
    // 30000 kHz, both ends included.
    if (frequency_10hz < 0 || (frequency_10hz >= lowest_10hz && frequency_10hz <= highest_10hz))
        return {};
    return QStringLiteral("Die Frequenz liegt nicht zwischen 10 und 30000 kHz");
}

QString end_error(const QDateTime& begin, const QDateTime& end)
{
    // A missing begin is reported even when no end is set.
    if (!begin.isValid())
        return QStringLiteral("Der Beginn fehlt");
    if (end.isValid() && end < begin)
        return QStringLiteral("Das Ende liegt vor dem Beginn");
    return {};
}

QString entry_error(const LogEntry& entry)
{
    // The first failing check wins, in this order: the times, then the frequency, then SINPO.
    for (const QString& error :
         {end_error(entry.begin, entry.end), frequency_error(entry.frequency_10hz), sinpo_error(entry.sinpo)}) {
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString s_units(int dbuv)
{
    if (dbuv < s9_dbuv) {
        // The S-unit a level reaches: S8 from 28 dBµV on, S7 from 22, ...
        const int below = (s9_dbuv - dbuv + db_per_s_unit - 1) / db_per_s_unit;
        // Rounded up in S-units: 28 dBµV gives below = (6 + 5) / 6 = 1, so S8; 27 gives 12 / 6 =
        // 2, so S7; very weak levels stay at S1.
        return QStringLiteral("S%1").arg(std::max(1, 9 - below));
    }
    // Whole steps of 10 dB: 43 dBµV gives 9 / 10 * 10 = 0, so "S9"; 44 gives "S9+10"; 120 gives
    // 80, which is capped to "S9+60".
    const int over = std::min(highest_over_s9, (dbuv - s9_dbuv) / 10 * 10);
    return over == 0 ? QStringLiteral("S9") : QStringLiteral("S9+%1").arg(over);
}

QString mode_name(char mode) { return key_name(mode, mode_key_captions); }
QString bandwidth_name(char bandwidth) { return key_name(bandwidth, bandwidth_key_captions); }
std::optional<char> mode_of_name(const QString& name) { return key_of_name(name, mode_key_captions); }
std::optional<char> bandwidth_of_name(const QString& name) { return key_of_name(name, bandwidth_key_captions); }

QString utc_text(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    // Converted to UTC first, so a time in any zone is written with its UTC clock and 'Z'.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// Read field by field: Qt's reading by a format goes through the local time zone for
// every text, which made reading a long log take seconds.
QDateTime utc_of_text(const QString& text)
{
    static constexpr QStringView shape = u"dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size())
        return {};
    for (qsizetype i = 0; i < shape.size(); ++i) {
        // Each 'd' needs an ASCII digit, since isDigit also accepts digits from other scripts;
        // every other character of the shape must be there literally.
        const bool fits = shape[i] == u'd' ? text[i].isDigit() && text[i].unicode() < 0x80 : text[i] == shape[i];
        if (!fits)
            return {};
    }
    const auto number = [&text](qsizetype from, qsizetype length) { return QStringView(text).mid(from, length).toInt(); };
    // A day or a time that does not exist ("2026-02-30", "24:00:00") is invalid here.
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    // Each part holds only ASCII digits, so toInt cannot fail; QDate and QTime turn down values
    // that do not exist.
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace zorvan
