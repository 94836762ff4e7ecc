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
