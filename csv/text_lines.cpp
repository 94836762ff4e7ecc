// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_lines.h"

#include <QByteArrayList>
#include <QStringDecoder>

namespace zorvan {

std::vector<TextLine> split_utf8_lines(const QByteArray& bytes)
{
    const QByteArray text = bytes.startsWith(utf8_bom) ? bytes.mid(utf8_bom.size()) : bytes;
    std::vector<TextLine> lines;
    if (text.isEmpty())
        return lines;
    const QList<QByteArray> pieces = text.split('\n');
    // A last line feed ends the last line; it does not begin an empty one.
    const qsizetype count = text.endsWith('\n') ? pieces.size() - 1 : pieces.size();
    lines.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        // Only the file's own mark was dropped above; a line's first character is text,
        // even a zero-width no-break space.
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString line = decode(pieces[i]);
        lines.push_back({std::move(line), !decode.hasError()});
    }
    return lines;
}

QString not_utf8_reason()
{
    return QStringLiteral("ist kein gültiges UTF-8 (als Windows-1252 gespeichert? Die Liste als UTF-8 speichern)");
}

} // namespace zorvan
