// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QByteArray>

#include <vector>

namespace zorvan {

// The scan's readings as "CSV speichern …" writes them: a header line
// "utc;kHz;mode;bandwidth;level", then one line for each channel in each pass, in the
// order they were read: ISO time in UTC, kHz with a decimal point, the receiver's mode
// and bandwidth digits, the level in dBµV.
QByteArray scan_csv(const std::vector<ScanReading>& readings);

} // namespace zorvan
