// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan_types.h"

#include <QByteArray>

#include <vector>

namespace zorvan {

// The scan's readings as "CSV speichern …" writes them: a header line
// "utc;kHz;mode;bandwidth;level", then one line for each channel in each pass, in the
// order they were read: ISO time in UTC, kHz with a decimal point, the receiver's mode
// and bandwidth key digits as the level log writes them, the level in dBµV. A field is
// quoted as in the station list.
QByteArray scan_csv(const std::vector<ScanReading>& readings);

} // namespace zorvan
