// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_settings.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace zorvan {

namespace {

// These are the accepted parity letters. The stored parity is the lowercase letter itself.
constexpr std::array parity_letters{'n', 'e', 'o', 'm', 's'};

struct StopBitsText {
    const char* text;
    StopBits bits;
};

// This table serves both directions; text() relies on every StopBits value having an entry here.
constexpr std::array<StopBitsText, 3> stop_bits_texts{{
    {"1", StopBits::One},
    {"1.5", StopBits::OneAndHalf},
    {"2", StopBits::Two},
}};

constexpr int fewest_data_bits = 5;
constexpr int most_data_bits = 8;

} // namespace

std::optional<LineSettings> LineSettings::parse(const QString& text)
{
    // Exactly four comma-separated fields are required. Fields are trimmed, so "9600, N, 8, 1"
    // parses like "9600,n,8,1".
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;

    LineSettings settings;
    bool ok = false;
    // Non-numeric text fails toInt, and zero or negative rates are rejected too.
    settings.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || settings.baud <= 0)
        return std::nullopt;

    // The whole field must be one letter: "ev" matches none.
    const QString letter = parts[1].trimmed().toLower();
    const auto parity = std::find_if(parity_letters.begin(), parity_letters.end(),
                                     [&](char p) { return letter == QLatin1Char(p); });
    if (parity == parity_letters.end())
        return std::nullopt;
    settings.parity = *parity;

    settings.data_bits = parts[2].trimmed().toInt(&ok);
    if (!ok || settings.data_bits < fewest_data_bits || settings.data_bits > most_data_bits)
        return std::nullopt;

    // Matched exactly, so only "1", "1.5" or "2" pass; "1,5" would already have made five fields.
    const QString stop = parts[3].trimmed();
    const auto stop_bits = std::find_if(stop_bits_texts.begin(), stop_bits_texts.end(),
                                        [&](const StopBitsText& s) { return stop == QLatin1String(s.text); });
    if (stop_bits == stop_bits_texts.end())
        return std::nullopt;
    settings.stop_bits = stop_bits->bits;
    return settings;
}

// This is the reverse of parse(). Defaults give "2400,e,7,2", and parse(text()) returns any
// settings parse() produced.
QString LineSettings::text() const
{
    const auto stop = std::find_if(stop_bits_texts.begin(), stop_bits_texts.end(),
                                   [&](const StopBitsText& s) { return s.bits == stop_bits; });
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(QLatin1Char(parity))
        .arg(data_bits)
        .arg(QLatin1String(stop->text));
}

} // namespace zorvan
