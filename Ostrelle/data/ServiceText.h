#pragma once

#include <QString>
#include <QStringView>

// Texts that come from the departures service, made safe for where they go:
// cut to a length a board or a log line can hold, and stripped of what a
// terminal would obey rather than print.
namespace ServiceText {

// Longest text the records keep: a destination or a stop name is a few dozen
// characters; a megabyte of one would be laid out and painted whole.
inline constexpr qsizetype maximumLength = 300;
// Longest piece of a service value an error message quotes.
inline constexpr qsizetype maximumQuote = 80;

// The first `length` characters, never splitting a surrogate pair.
QString cut(const QString &text, qsizetype length = maximumLength);
// A value for an error message: cut to maximumQuote, with "…" when cut.
QString quoted(QStringView text);
// For a terminal: C0 and C1 controls, DEL, and the bidirectional embedding,
// override and isolate characters each become U+FFFD. Other text is kept.
QString printable(QStringView text);

} // namespace ServiceText
