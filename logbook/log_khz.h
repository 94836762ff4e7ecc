// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace zorvan {

// The frequency a text of the log's files names ("5975.00", as frequency_khz_text()
// writes it with a decimal point), kHz × 100: -1 for an empty text; nullopt for a text
// that is no number of kHz with at most two decimals.
std::optional<qint32> frequency_of_log_khz(const QString& text);

} // namespace zorvan
