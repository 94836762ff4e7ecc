#include "qrg_text.h"

#include <QLocale>

#include <cmath>

namespace zorvan {

QString format_qrg(double khz)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    QString text = german.toString(khz, 'f', 2);
    text.remove(german.groupSeparator());
    return text;
}

std::optional<double> parse_qrg(const QString& text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace zorvan
