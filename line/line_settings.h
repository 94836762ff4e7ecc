// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace zorvan {

enum class StopBits { One, OneAndHalf, Two };

// A serial line's character framing and speed, as the settings text "2400,e,7,2" gives it:
// baud, parity letter (n, e, o, m, s), data bits (5 to 8), stop bits (1, 1.5, 2).
struct LineSettings {
    int baud = 2400;
    char parity = 'e';
    int data_bits = 7;
    StopBits stop_bits = StopBits::Two;

    // Empty when the text is no such setting.
    static std::optional<LineSettings> parse(const QString& text);
    QString text() const;
};

} // namespace zorvan
