// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_exchange.h"

#include "adif_export.h"
#include "station_exchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zorvan {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString entries_text(int count)
{
    // German singular for exactly one entry, plural for everything else, zero included.
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Einträge"));
}

} // namespace

std::optional<LogFormat> log_format_for(const QString& path)
{
    // Only the last suffix counts, and case is ignored, so "Log.ADI" is ADIF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("adi"))
        return LogFormat::Adif;
    if (suffix == QLatin1String("csv"))
        return LogFormat::Csv;
    return std::nullopt;
}

LogExport export_log(const std::vector<LogEntry>& entries, const QString& path, const QString& program_version,
                     const QDateTime& now)
{
    LogExport result;
    const auto format = log_format_for(path);
    // With an unknown suffix nothing is written and the file is left alone.
    if (!format) {
        result.status = StoreStatus::failure(
            QStringLiteral("„%1“ endet weder auf .adi (ADIF) noch auf .csv.").arg(native(path)));
        return result;
    }
    QByteArray bytes;
    if (*format == LogFormat::Adif) {
        AdifFile adif = adif_file(entries, program_version, now);
        bytes = std::move(adif.bytes);
        // Only ADIF folds text to ASCII; the CSV keeps UTF-8, so folded stays 0 for it.
        result.folded = adif.folded_entries;
    } else {
        bytes = log_csv(entries);
    }
    QSaveFile file(path);
    // A write that is short counts as a failure too. QSaveFile replaces the file only in commit,
    // so any earlier failure leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.status = StoreStatus::failure(
            QStringLiteral("„%1“ kann nicht geschrieben werden (%2).").arg(native(path), file.errorString()));
        return result;
    }
    // Set only after a commit that succeeded, so a failed export reports nothing as written.
    result.written = static_cast<int>(entries.size());
    return result;
}

QString LogExport::summary() const
{
    // A failure shows only its message, without counts.
    if (!status)
        return status.message;
    QString text = QStringLiteral("%1 exportiert.").arg(entries_text(written));
    if (folded > 0)
        text += QStringLiteral(" %1 mit Zeichen, die ADIF nicht kennt, angeglichen (ä → ae, é → e, sonst ?).")
                    .arg(entries_text(folded));
    return text;
}

LogCsvReading read_log_file(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Set only when the file cannot be opened; bad lines in a readable file come back as
        // refused lines instead.
        error = QStringLiteral("„%1“ lässt sich nicht lesen (%2).").arg(native(path), file.errorString());
        return {};
    }
    return read_log_csv(file.readAll());
}

LogImport import_log(LogStore& log, LogCsvReading reading, bool partial)
{
    LogImport result;
    result.refused = std::move(reading.refused);
    // Without partial, a single refused line stops the import before the log is touched, and the
    // message lists every refused line.
    if (!result.refused.empty() && !partial) {
        result.status = StoreStatus::failure(
            QStringLiteral("Nichts importiert: %1 der Datei %2 nicht lesbar.\n%3")
                .arg(result.refused.size())
                .arg(result.refused.size() == 1 ? QStringLiteral("Zeile ist") : QStringLiteral("Zeilen sind"),
                     refused_lines_text(result.refused)));
        return result;
    }
    // The store fills in skipped with the entries it already held.
    result.status = log.append_absent(reading.entries, result.skipped);
    // The count is kept only when the store reports success.
    if (result.status)
        result.added = static_cast<int>(reading.entries.size());
    return result;
}

QString LogImport::summary() const
{
    if (!status)
        return status.message;
    QString text = QStringLiteral("%1 hinzugefügt, %2 schon vorhanden.").arg(entries_text(added)).arg(skipped);
    // Refused lines are listed after the counts, which can only happen when partial allowed the
    // import.
    if (!refused.empty())
        text += QStringLiteral("\nNicht übernommen:\n%1").arg(refused_lines_text(refused));
    return text;
}

} // namespace zorvan
