// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvan {

// The fields of the scan window whose input can be wrong; the window shows the reason
// next to the one named.
enum class ScanField { Bereich, Von, Bis, Schritt, Schwelle, Start };

struct ScanInputError {
    ScanField field;
    QString message; // German, for the operator
};

// The limits of a frequency range the receiver can scan.
inline constexpr qint64 scan_lowest_hz = 10'000;
inline constexpr qint64 scan_highest_hz = 30'000'000;
inline constexpr qint64 scan_smallest_step_hz = 10;
inline constexpr qint64 scan_most_channels = 100'000;
inline constexpr double scan_lowest_threshold = 0.0;
inline constexpr double scan_highest_threshold = 126.0;

// The channels of a band, or why there are none.
struct ScanPlan {
    std::vector<ScanChannel> channels;
    std::optional<ScanInputError> error;
};

// "Von" to "Bis" (both included when the step reaches it) in steps of "Schritt", each in
// kHz as the operator typed it, a comma or a point for the decimals. Every frequency is
// rounded to the receiver's 10 Hz.
ScanPlan range_plan(const QString& from_khz, const QString& to_khz, const QString& step_khz);

// The threshold in dBµV as typed, or why it cannot be one.
struct ThresholdInput {
    double value = 0.0;
    std::optional<ScanInputError> error;
};
ThresholdInput threshold_of(const QString& text);

// A number as the operator types it (kHz, dBµV): digits with at most one decimal comma or point, blanks
// around it allowed; no sign, exponent or name.
std::optional<double> typed_number(const QString& text);

} // namespace zorvan
