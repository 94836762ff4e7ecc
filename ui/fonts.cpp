// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QStringList>

namespace zorvan {

namespace {

// Families are tried in the listed order. The style hint lets font matching fall back to a generic
// face of that kind when none of them is installed. Points may be fractional.
QFont face(const QStringList& families, QFont::StyleHint hint, double points, bool bold, bool italic)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setBold(bold);
    font.setItalic(italic);
    font.setPointSizeF(points);
    return font;
}

} // namespace

QFont display_font(double points)
{
    // Italic but not bold, matching the segment display's slanted look.
    return face({QStringLiteral("DSEG14 Classic"), QStringLiteral("Monospace")}, QFont::Monospace, points, false,
                true);
}

QFont symbol_font(double points)
{
    // Bold italic, so it sits beside the italic segment captions.
    return face({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}, QFont::SansSerif, points, true,
                true);
}

QFont arial_font(double points, bool bold)
{
    // Only this face lets the caller choose bold; it is never italic.
    return face({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, QFont::SansSerif, points, bold, false);
}

QFont sans_serif_font(double points)
{
    // Lists two spellings of the same face before the fallback, so either installed name is found.
    return face({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")},
                QFont::SansSerif, points, false, false);
}

} // namespace zorvan
