// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zorvan {

// A status frame's fields in the compact form the level history, the scan and their CSV
// files keep them in.

// A status frame's frequency as kHz × 100; -1 when it has none.
qint32 frequency_10hz(std::optional<qint64> frequency_hz);
// kHz with two decimals and the given separator: "9450.00".
QString frequency_khz_text(qint32 frequency_10hz, QChar separator);
// A status frame's mode or bandwidth digit as one character; 0 when the frame had none.
char key_digit(const QString& digit);
// The digit as the CSV files write it: empty for 0.
QString key_digit_text(char digit);

} // namespace zorvan
