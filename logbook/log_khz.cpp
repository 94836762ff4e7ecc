// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_khz.h"

#include <QRegularExpression>

namespace zorvan {

std::optional<qint32> frequency_of_log_khz(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return -1;
    // More decimals than the log keeps would be lost; more digits than 30 MHz needs, too large.
    static const QRegularExpression number(QStringLiteral(R"(^([0-9]{1,7})(?:\.([0-9]{1,2}))?$)"));
    const QRegularExpressionMatch match = number.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString decimals = match.captured(2).leftJustified(2, u'0');
    return match.captured(1).toInt() * 100 + decimals.toInt();
}

} // namespace zorvan
