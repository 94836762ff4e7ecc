// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace zorvan {

// The receiver's bandwidth keys by digit ('1' … '8'), in Hz; the last two are the
// sidebands 3000+ and 3000-.
inline constexpr std::array<int, 8> bandwidth_key_hz{150, 400, 750, 1750, 3100, 6000, 3000, 3000};
// The captions of the bandwidth and the mode keys, by digit ('1' … '8'), as the panel
// shows them and the files name the keys.
inline constexpr std::array<const char*, 8> bandwidth_key_captions{"150",  "400",  "750",   "1750",
                                                                   "3100", "6000", "3000+", "3000-"};
inline constexpr std::array<const char*, 8> mode_key_captions{"A1", "A3", "R3", "J3", "Br8", "B8", "F0", "F+"};
// The keys before the two sideband keys choose a width alone.
inline constexpr int plain_bandwidth_keys = 6;
inline constexpr char upper_sideband_key = '7';
inline constexpr char lower_sideband_key = '8';

// The key (1 … 8) a bandwidth digit names; 0 for any other text.
inline int bandwidth_key_of(const QString& digit)
{
    const int key = digit.size() == 1 ? digit[0].digitValue() : 0;
    return key >= 1 && key <= static_cast<int>(bandwidth_key_hz.size()) ? key : 0;
}

// The digit (1 … 6) of the plain key whose width lies nearest `hz`; the narrower one on a tie.
inline int nearest_plain_bandwidth_key(int hz)
{
    const auto* nearest = std::min_element(bandwidth_key_hz.begin(), bandwidth_key_hz.begin() + plain_bandwidth_keys,
                                           [hz](int a, int b) { return std::abs(a - hz) < std::abs(b - hz); });
    return static_cast<int>(std::distance(bandwidth_key_hz.begin(), nearest)) + 1;
}

// What a mode key receives, as programs that name a mode by what is heard tell it:
// A1 telegraphy; A3 AM; R3, J3, Br8 and B8 a sideband (reduced or suppressed carrier,
// independent sidebands); F0 and F+ FM. Tables of names are indexed by it.
enum class Reception { Cw, Am, Sideband, Fm };
inline constexpr std::size_t receptions = 4;
inline constexpr std::array<Reception, 8> mode_key_reception{Reception::Cw,       Reception::Am,       Reception::Sideband,
                                                             Reception::Sideband, Reception::Sideband, Reception::Sideband,
                                                             Reception::Fm,       Reception::Fm};

// The reception of a mode digit ('1' … '8'); empty for any other text.
inline std::optional<Reception> reception_of(const QString& mode_digit)
{
    const int key = mode_digit.size() == 1 ? mode_digit[0].digitValue() : 0;
    if (key < 1 || key > static_cast<int>(mode_key_reception.size()))
        return std::nullopt;
    return mode_key_reception[static_cast<std::size_t>(key - 1)];
}

} // namespace zorvan
