// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zorvan {

// An entry's frequency (kHz × 100) as the log's files write it: kHz with a decimal point
// and the two decimals the log keeps, "5975.00"; empty when unknown.
QString log_khz_text(qint32 frequency_10hz);
// The frequency such a text names, kHz × 100: -1 for an empty text; nullopt for a text
// that is no number of kHz with at most two decimals.
std::optional<qint32> frequency_of_log_khz(const QString& text);

} // namespace zorvan
