// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log_entry.h"

#include <QString>

namespace zorvan {

// The listener's own lines at the foot of every report.
struct Listener {
    QString name;
    QString place;
    QString receiver;
    QString antenna;
};

enum class ReportLanguage { German, English };

// A reception report on one entry, as a text to send to the broadcaster: the station,
// date and UTC times, frequency, mode and bandwidth, the SINPO (or SIO) code with each
// digit in words, what was heard (the remark), and the listener's lines.
QString reception_report(const LogEntry& entry, const Listener& listener, ReportLanguage language);

} // namespace zorvan
