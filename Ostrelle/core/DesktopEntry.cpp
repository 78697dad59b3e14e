/*
 * Reads keys from desktop-entry text and converts a program path to an Exec value and back.
 * Writing escapes in two layers, first for the quoted argument and then for the file's string
 * format, and reading undoes them in the opposite order. Whatever does not come out as exactly one
 * plain program yields no value rather than a guess. The functions keep no state between calls.
 */
#include "DesktopEntry.h"

#include <QList>
#include <QStringDecoder>

namespace DesktopEntry {

const QString mainGroup = QStringLiteral("[Desktop Entry]");

// The first match wins, and its value comes back raw, escapes included, as programOf() expects. A
// key with nothing after the = gives an empty string, not none.
std::optional<QString> value(const QByteArray &text, const QString &key)
{
    bool inGroup = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == mainGroup;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> execValue(const QByteArray &executable)
{
    // Stateless makes a sequence cut off at the end an error at once, instead of input held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(executable);
    if (path.isEmpty() || decoder.hasError())
        return std::nullopt;
    // A path /a$b% becomes "/a\$b%%" in the loop, and the final doubling turns that into
    // "/a\\$b%%".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The value itself is a desktop-file string: its backslashes escaped once more.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

std::optional<QByteArray> programOf(const QString &execValue)
{
    // The string's own escapes first.
    QString value;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        if (execValue[i] != u'\\') {
            value += execValue[i];
            continue;
        }
        if (++i >= execValue.size())
            return std::nullopt;
        switch (execValue[i].unicode()) {
        case 's':
            value += u' ';
            break;
        case 'n':
            value += u'\n';
            break;
        case 't':
            value += u'\t';
            break;
        case 'r':
            value += u'\r';
            break;
        case '\\':
            value += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    QString argument;
    if (value.startsWith(u'"')) {
        qsizetype i = 1;
        // Stops at the first unescaped quote, which must be the last character; a lone opening
        // quote leaves i at 1 and fails the check below.
        for (; i < value.size() && value[i] != u'"'; ++i) {
            if (value[i] == u'\\') {
                if (++i >= value.size() || !QStringLiteral("\"`$\\").contains(value[i]))
                    return std::nullopt;
            }
            argument += value[i];
        }
        if (i != value.size() - 1) // unterminated, or more after the quote
            return std::nullopt;
    } else {
        for (const QChar c : value) {
            if (c.isSpace() || QStringLiteral("\"\\`$'<>~|&;*?#()").contains(c))
                return std::nullopt;
        }
        argument = value;
    }
    QString path;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // %% is a percent sign; any other field code adds arguments.
        if (argument[i] == u'%' && (++i >= argument.size() || argument[i] != u'%'))
            return std::nullopt;
        // After %% the index is on the second sign, so one is kept.
        path += argument[i];
    }
    if (path.isEmpty())
        return std::nullopt;
    return path.toUtf8();
}

std::optional<QByteArray> programIn(const QByteArray &entryText)
{
    const std::optional<QString> exec = value(entryText, QStringLiteral("Exec"));
    return exec ? programOf(*exec) : std::nullopt;
}

} // namespace DesktopEntry
