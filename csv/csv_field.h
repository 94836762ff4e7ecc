// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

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

} // namespace zorvan
