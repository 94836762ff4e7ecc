// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace zorvan {

// A log as an ADIF 3.1 file (.adi), and how many of its entries had text that ADI's
// ASCII cannot hold, so the export can say so.
struct AdifFile {
    QByteArray bytes;
    int folded_entries = 0;
};

// The entries as an ADI file: a header naming the program, its version and `now` (UTC),
// then one record per entry, for listeners (SWL), with the log's own fields as
// application fields.
AdifFile adif_file(const std::vector<LogEntry>& entries, const QString& program_version, const QDateTime& now);

// A text in ASCII: German umlauts and ß as they are written without them (Ä → Ae,
// ß → ss), other letters without their accents (é → e), and one '?' for each character
// that has no ASCII form.
QByteArray ascii_folded(const QString& text);

} // namespace zorvan
