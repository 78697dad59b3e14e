/*
 * Lengths here are UTF-16 units; cut() and quoted() bound the length, while printable() swaps unit
 * for unit and leaves it unchanged.
 */
#include "ServiceText.h"

namespace ServiceText {
namespace {

bool isUnsafe(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) // C0, DEL, C1
        || (c >= 0x202A && c <= 0x202E)         // embeddings, pop, overrides
        || (c >= 0x2066 && c <= 0x2069);        // isolates
}

} // namespace

QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString quoted(QStringView text)
{
    if (text.size() <= maximumQuote)
        return text.toString();
    // One unit past the limit makes cut() see a text that is too long and check for a split pair;
    // exactly 80 would come back unchecked.
    return cut(text.first(maximumQuote + 1).toString(), maximumQuote) + QChar(0x2026);
}

QString printable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(isUnsafe(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c);
    return out;
}

} // namespace ServiceText
