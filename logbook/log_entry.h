// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zorvan {

// One reception in the log: when, where the receiver stood, how well it came in, and
// what the operator heard. Times are UTC to the second; a reception may run past midnight.
struct LogEntry {
    qint64 id = 0;                 // the entry's identity in the file, never given to another; 0 before it is written
    QDateTime begin;               // UTC
    QDateTime end;                 // UTC; invalid while no end is set
    qint32 frequency_10hz = -1;    // kHz × 100; -1 when unknown
    char mode = 0;                 // the mode key's digit '1' … '8'; 0 when unknown
    char bandwidth = 0;            // the bandwidth key's digit '1' … '8'; 0 when unknown
    std::optional<int> level;      // dBµV when the entry was made
    std::optional<int> peak;       // dBµV, the strongest of the ten seconds before
    QString station;
    QString sinpo;                 // five digits 1 … 5, or SIO's three
    QString language;              // as the schedule writes it: "G"
    QString target;                // "CEu"
    QString itu;                   // "AUT"
    QString remark;                // free text, several lines

    bool operator==(const LogEntry&) const = default;
};

// Why a field cannot be kept as typed; empty when it can. In German, for beside the field.
QString sinpo_error(const QString& sinpo);
QString frequency_error(qint32 frequency_10hz);
QString end_error(const QDateTime& begin, const QDateTime& end);
// Why an entry as a whole cannot be written: the first field's reason.
QString entry_error(const LogEntry& entry);

// A level on the main window's S-meter scale: below S9 the S-unit it reaches (6 dB each),
// from S9 = 34 dBµV on "S9", "S9+10" … "S9+60" by whole 10 dB reached.
QString s_units(int dbuv);

// The captions of the panel's mode and bandwidth keys ("A3", "6000") for a key digit;
// empty for 0.
QString mode_name(char mode);
QString bandwidth_name(char bandwidth);
// The digit a caption names; 0 for an empty text, nullopt for one no key has.
std::optional<char> mode_of_name(const QString& name);
std::optional<char> bandwidth_of_name(const QString& name);

// A time as the log's files write it: "2026-12-15T03:00:05Z"; empty for an invalid time.
QString utc_text(const QDateTime& time);
// The time such a text names; invalid for any other text (or a date that does not exist).
QDateTime utc_of_text(const QString& text);

} // namespace zorvan
