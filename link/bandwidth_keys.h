#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace zorvan {

// The receiver's bandwidth keys by digit ('1' … '8'), in Hz; the last two are the
// sidebands 3000+ and 3000-.
inline constexpr std::array<int, 8> bandwidth_key_hz{150, 400, 750, 1750, 3100, 6000, 3000, 3000};
// The keys before the two sideband keys choose a width alone.
inline constexpr int plain_bandwidth_keys = 6;
inline constexpr char upper_sideband_key = '7';
inline constexpr char lower_sideband_key = '8';

// The digit (1 … 6) of the plain key whose width lies nearest `hz`; the narrower one on a tie.
inline int nearest_plain_bandwidth_key(int hz)
{
    const auto* nearest = std::min_element(bandwidth_key_hz.begin(), bandwidth_key_hz.begin() + plain_bandwidth_keys,
                                           [hz](int a, int b) { return std::abs(a - hz) < std::abs(b - hz); });
    return static_cast<int>(std::distance(bandwidth_key_hz.begin(), nearest)) + 1;
}

} // namespace zorvan
