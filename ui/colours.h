// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "receiver_link.h"

#include <QColor>

#include <cstdint>

namespace zorvan {

// Colours are written &HBBGGRR: blue in the high byte, red in the low one.
constexpr QRgb from_bbggrr(std::uint32_t bbggrr)
{
    return qRgb(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                static_cast<int>((bbggrr >> 16) & 0xFF));
}

// The classic desktop's system colours by role. They are fixed, not read from the desktop,
// so the window looks the same under every theme, a dark one included.
namespace system_colour {
constexpr std::uint32_t button_face = 0xC0C0C0;
constexpr std::uint32_t button_light = 0xFFFFFF;
constexpr std::uint32_t button_midlight = 0xDFDFDF;
constexpr std::uint32_t button_shadow = 0x808080;
constexpr std::uint32_t dark_shadow = 0x000000;
constexpr std::uint32_t window_background = 0xFFFFFF;
constexpr std::uint32_t window_text = 0x000000;
constexpr std::uint32_t menu_text = 0x000000;
constexpr std::uint32_t highlight = 0x800000;
constexpr std::uint32_t highlight_text = 0xFFFFFF;
constexpr std::uint32_t gray_text = 0x808080;
constexpr std::uint32_t active_border = 0xC0C0C0;
constexpr std::uint32_t info_background = 0xE1FFFF;
constexpr std::uint32_t info_text = 0x000000;
} // namespace system_colour

// The colour set that the key and port-switch colours are drawn from.
struct ColourSet {
    QColor color_active{from_bbggrr(0xC000)};
    QColor color_normal{from_bbggrr(0xE0E0E0)};
    QColor color_port_closed{from_bbggrr(0xC0FFC0)};
    QColor color_no_cts{from_bbggrr(0xC0)};

    QColor of(SwitchColour colour) const
    {
        switch (colour) {
        case SwitchColour::Active:
            return color_active;
        case SwitchColour::Normal:
            return color_normal;
        case SwitchColour::NoCts:
            return color_no_cts;
        case SwitchColour::PortClosed:
            break;
        }
        return color_port_closed;
    }
};

} // namespace zorvan
