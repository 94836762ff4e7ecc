// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace zorvan {

// A field of the console's own CSV files, whose fields are split by ';' as German
// spreadsheets write them: in double quotes (a quote in it doubled) when it holds ';', a
// quote or a line break, or starts with '#', so a reader that skips comment lines never
// skips it.
inline QString csv_field(const QString& field)
{
    constexpr QChar quote = u'"';
    static const QString special = QStringLiteral(";\"\n\r");
    const bool needs_quotes =
        field.startsWith(u'#') || std::any_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); });
    if (!needs_quotes)
        return field;
    return quote + QString(field).replace(quote, QStringLiteral("\"\"")) + quote;
}

// A record as a line of such a file: its fields split by ';', in UTF-8, ending in CR LF.
inline QByteArray csv_line(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields)
        written << csv_field(field);
    return (written.join(u';') + QStringLiteral("\r\n")).toUtf8();
}

} // namespace zorvan
