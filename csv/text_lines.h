// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace zorvan {

// The mark our UTF-8 files start with, so spreadsheets read them as UTF-8.
inline const QByteArray utf8_bom("\xEF\xBB\xBF");

// One physical line of a text file: its text without the line end, and whether its
// bytes were valid UTF-8.
struct TextLine {
    QString text;
    bool valid_utf8 = true;
};

// Splits a UTF-8 file at its line feeds, dropping a byte order mark. A carriage return
// before a line feed stays in the text; the readers decide what it means.
std::vector<TextLine> split_utf8_lines(const QByteArray& bytes);

// Why a line that is no UTF-8 is refused, with what helps: a list saved as Windows-1252
// (a spreadsheet's "CSV" on Windows) is saved again as UTF-8.
QString not_utf8_reason();

} // namespace zorvan
