/*
 * Supplies the text that glyphs() parses; the static string keeps the characters behind the
 * returned view alive.
 */
#include "LEDBoardFont.h"

// Placeholder until the full table lands.
QStringView LEDBoardFont::table()
{
    static const QString text = QStringLiteral(
        "20 3.001 0 \n"
        "31 5.999 1 20.7f0\n"
        "41 6.543 1 700.1c0.130.1c0.700\n"
        "2c 2.729 1 1000.c00\n"
        "2026 9.272 0 400.0.0.400.0.0.400\n"
        "2192 9.000 1 80.80.80.80.80.3c0.180\n");
    return text;
}
