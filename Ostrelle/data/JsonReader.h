#pragma once

#include "Result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// A strict JSON (RFC 8259) reader that keeps what the decoder must judge and
// QJsonDocument loses: number literals as written (Qt turns them into doubles
// or saturated integers), and members in document order.
namespace JsonReader {

struct Member;

struct Value
{
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    // A string's content, or a number's literal exactly as written.
    QString text;
    std::vector<Value> elements;
    std::vector<Member> members;
};

struct Member
{
    QString name;
    Value value;
};

struct ParseError
{
    qsizetype offset = 0; // in UTF-16 code units of the decoded text
    QString reason;
};

// Nesting deeper than this is refused rather than recursed into.
inline constexpr int maximumDepth = 200;

// The whole input must be one JSON value in valid UTF-8, with nothing after
// it but whitespace. Lone surrogate escapes are refused.
Result<Value, ParseError> parse(QByteArrayView utf8);

// The exact value of a number literal when it is a whole number within
// 64 bits ("12", "-3", "1.0", "2e3"); nothing for fractions and for values
// beyond the range, however the literal is written.
std::optional<qint64> integerValue(QStringView literal);

// The nearest double; nothing when the magnitude overflows a double
// (an underflow reads as zero).
std::optional<double> numberValue(QStringView literal);

} // namespace JsonReader
