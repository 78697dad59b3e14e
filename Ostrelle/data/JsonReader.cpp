/*
 * Turns UTF-8 bytes into a tree of values by recursive descent, and converts number literals on
 * request. parse() decodes the bytes, then one Parser walks the text with a single position that
 * its methods share, so each step relies on the one before having stopped at the right character.
 * An error is thrown as a Failure from any depth, and parse() catches it and returns it as a
 * ParseError. Numbers stay text in the tree; integerValue() and numberValue() work on that text
 * later, the first in decimal digits without going through a double.
 */
#include "JsonReader.h"

#include <QStringDecoder>

#include <charconv>
#include <limits>
#include <string>

namespace JsonReader {
namespace {

// Carries an error out of nested parse calls in one step; parse() is where it is caught.
struct Failure
{
    ParseError error;
};

// Holds only a view, so the decoded text must outlive the parser. The values it returns own their
// strings and may be kept longer.
class Parser
{
public:
    explicit Parser(QStringView text)
        : m_text(text)
    {
    }

    Value document()
    {
        skipWhitespace();
        Value value = parseValue(0);
        skipWhitespace();
        // A value may end early without an error of its own: "012" parses as the number 0, and the
        // "12" left over is refused here.
        if (m_pos != m_text.size())
            fail(QStringLiteral("unexpected text after the JSON value"));
        return value;
    }

private:
    [[noreturn]] void fail(const QString &reason) const { throw Failure{ParseError{m_pos, reason}}; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero at the end of the text matches none of the characters the callers look for, so
    // truncated input falls through to their error branches without a bounds check in each.
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_pos;
        }
    }

    void expectWord(QStringView word)
    {
        if (m_text.mid(m_pos, word.size()) != word)
            fail(QStringLiteral("invalid literal"));
        m_pos += word.size();
    }

    // Expects leading whitespace to be skipped already and leaves the position just past the
    // value. The depth counts the containers around it, so the root is read at 0 and an outermost
    // array is itself at depth 1.
    Value parseValue(int depth)
    {
        if (atEnd())
            fail(QStringLiteral("unexpected end of input"));
        Value value;
        switch (peek()) {
        case u'{':
            return parseObject(depth + 1);
        case u'[':
            return parseArray(depth + 1);
        case u'"':
            value.kind = Value::Kind::string;
            value.text = parseString();
            return value;
        case u't':
            expectWord(u"true");
            value.kind = Value::Kind::boolean;
            value.boolean = true;
            return value;
        case u'f':
            expectWord(u"false");
            value.kind = Value::Kind::boolean;
            return value;
        case u'n':
            expectWord(u"null");
            // A fresh Value already has the kind null.
            return value;
        // Anything else has to be a number, so a stray character is reported as an invalid number.
        // This also refuses the trailing comma in "[1,]", where the bracket arrives here as a
        // value.
        default:
            value.kind = Value::Kind::number;
            value.text = parseNumber();
            return value;
        }
    }

    Value parseObject(int depth)
    {
        // With a maximum of 200, the 200th nested container is still read and the 201st fails
        // before recursing further, which bounds the use of the stack.
        if (depth > maximumDepth)
            fail(QStringLiteral("nested too deeply"));
        Value value;
        value.kind = Value::Kind::object;
        ++m_pos; // {
        skipWhitespace();
        // The empty object is accepted only here, before the loop. After a comma the loop insists
        // on another name, so a trailing comma fails.
        if (peek() == u'}') {
            ++m_pos;
            return value;
        }
        for (;;) {
            skipWhitespace();
            if (peek() != u'"')
                fail(QStringLiteral("expected a member name"));
            Member member;
            member.name = parseString();
            skipWhitespace();
            if (peek() != u':')
                fail(QStringLiteral("expected ':'"));
            ++m_pos;
            skipWhitespace();
            member.value = parseValue(depth);
            // Repeated names are all kept, in document order; choosing between them is left to
            // whoever looks a member up.
            value.members.push_back(std::move(member));
            skipWhitespace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u'}') {
                ++m_pos;
                return value;
            }
            fail(QStringLiteral("expected ',' or '}'"));
        }
    }

    Value parseArray(int depth)
    {
        if (depth > maximumDepth)
            fail(QStringLiteral("nested too deeply"));
        Value value;
        value.kind = Value::Kind::array;
        ++m_pos; // [
        skipWhitespace();
        if (peek() == u']') {
            ++m_pos;
            return value;
        }
        for (;;) {
            skipWhitespace();
            value.elements.push_back(parseValue(depth));
            skipWhitespace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u']') {
                ++m_pos;
                return value;
            }
            fail(QStringLiteral("expected ',' or ']'"));
        }
    }

    char16_t hexQuad()
    {
        if (m_text.size() - m_pos < 4)
            fail(QStringLiteral("truncated \\u escape"));
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = m_text[m_pos++].unicode();
            unit <<= 4;
            if (c >= u'0' && c <= u'9')
                unit |= c - u'0';
            else if (c >= u'a' && c <= u'f')
                unit |= c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                unit |= c - u'A' + 10;
            else
                fail(QStringLiteral("invalid \\u escape"));
        }
        return unit;
    }

    // Starts on the opening quote and ends just past the closing one. The result has its escapes
    // resolved, so it can differ in length from the source text.
    QString parseString()
    {
        ++m_pos; // opening quote
        QString out;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("unterminated string"));
            const char16_t c = m_text[m_pos].unicode();
            if (c == u'"') {
                ++m_pos;
                return out;
            }
            if (c < 0x20)
                fail(QStringLiteral("control character in string"));
            if (c != u'\\') {
                // Surrogate pairs arrive whole from the UTF-8 decoder.
                out.append(QChar(c));
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (atEnd())
                fail(QStringLiteral("unterminated escape"));
            const char16_t e = m_text[m_pos++].unicode();
            switch (e) {
            case u'"':
                out.append(u'"');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            case u'/':
                out.append(u'/');
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                const char16_t unit = hexQuad();
                if (QChar::isLowSurrogate(unit))
                    fail(QStringLiteral("unpaired surrogate"));
                if (QChar::isHighSurrogate(unit)) {
                    if (m_text.mid(m_pos, 2) != u"\\u")
                        fail(QStringLiteral("unpaired surrogate"));
                    m_pos += 2;
                    const char16_t low = hexQuad();
                    if (!QChar::isLowSurrogate(low))
                        fail(QStringLiteral("unpaired surrogate"));
                    out.append(QChar(unit));
                    out.append(QChar(low));
                } else {
                    out.append(QChar(unit));
                }
                break;
            }
            default:
                fail(QStringLiteral("invalid escape"));
            }
        }
    }

    bool isDigit() const { return peek() >= u'0' && peek() <= u'9'; }

    // Demands at least one digit, which is what refuses "-", "1." and "1e".
    void digits()
    {
        if (!isDigit())
            fail(QStringLiteral("invalid number"));
        while (isDigit())
            ++m_pos;
    }

    // Checks the grammar and returns the literal unchanged, so no precision is lost at this stage.
    // A leading zero ends the integer part at once.
    QString parseNumber()
    {
        const qsizetype start = m_pos;
        if (peek() == u'-')
            ++m_pos;
        if (peek() == u'0')
            ++m_pos;
        else
            digits();
        if (peek() == u'.') {
            ++m_pos;
            digits();
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            digits();
        }
        return m_text.mid(start, m_pos - start).toString();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// The parts of a literal that has already passed the grammar above.
struct Literal
{
    bool negative = false;
    QString digits;      // integer and fraction digits, leading zeros removed
    qint64 exponent = 0; // the value is digits × 10^exponent
};

// Moves the decimal point into the exponent: "12.50e1" has the digits 1250 and two fraction
// digits, so the exponent is 1 - 2 = -1. It does not validate, so the literal must already match
// the number grammar.
Literal split(QStringView literal)
{
    Literal out;
    qsizetype i = 0;
    if (i < literal.size() && literal[i] == u'-') {
        out.negative = true;
        ++i;
    }
    QString digits;
    qint64 fractionDigits = 0;
    bool inFraction = false;
    for (; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c == u'.') {
            inFraction = true;
        } else if (c == u'e' || c == u'E') {
            ++i;
            break;
        } else {
            digits.append(c);
            if (inFraction)
                ++fractionDigits;
        }
    }
    // Exponent, saturated: anything past ±10^12 is out of every range here.
    bool negativeExponent = false;
    if (i < literal.size() && (literal[i] == u'+' || literal[i] == u'-')) {
        negativeExponent = literal[i] == u'-';
        ++i;
    }
    qint64 exponent = 0;
    for (; i < literal.size(); ++i) {
        exponent = exponent * 10 + (literal[i].unicode() - u'0');
        // Clamping inside the loop keeps the next multiplication by ten within 64 bits, however
        // many exponent digits follow.
        if (exponent > 1'000'000'000'000)
            exponent = 1'000'000'000'000;
    }
    out.exponent = (negativeExponent ? -exponent : exponent) - fractionDigits;
    qsizetype firstNonZero = 0;
    while (firstNonZero < digits.size() && digits[firstNonZero] == u'0')
        ++firstNonZero;
    // "0.05" leaves "5" with exponent -2. A zero in any spelling leaves no digits, which the
    // callers use as their test for zero.
    out.digits = digits.mid(firstNonZero);
    return out;
}

} // namespace

Result<Value, ParseError> parse(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the conversion, so the error flag below is meaningful
    // only after this line. The text also has to stay alive while the parser reads it.
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return ParseError{0, QStringLiteral("the text is not valid UTF-8")};
    try {
        return Parser(text).document();
    } catch (const Failure &failure) {
        return failure.error;
    }
}

std::optional<qint64> integerValue(QStringView literal)
{
    Literal parts = split(literal);
    // Zero is settled first, whatever its exponent; from here on the first digit is not zero.
    if (parts.digits.isEmpty())
        return 0;
    if (parts.exponent < 0) {
        // Every digit dropped by the negative exponent must be zero.
        const qint64 dropped = -parts.exponent;
        // Dropping all the digits means a value between zero and one, such as "0.5" with the digit
        // 5 and exponent -1. In "1.50e1" only the final 0 of 150 is dropped, which leaves 15.
        if (dropped >= parts.digits.size())
            return std::nullopt;
        for (qsizetype i = parts.digits.size() - dropped; i < parts.digits.size(); ++i)
            if (parts.digits[i] != u'0')
                return std::nullopt;
        parts.digits.chop(dropped);
        parts.exponent = 0;
    }
    // 2^63 has 19 digits: anything longer is out of range.
    if (parts.digits.size() + parts.exponent > 19)
        return std::nullopt;
    parts.digits.append(QString(parts.exponent, u'0'));
    quint64 magnitude = 0;
    for (const QChar c : std::as_const(parts.digits)) {
        const quint64 digit = c.unicode() - u'0';
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    if (parts.negative) {
        if (magnitude > limit + 1)
            return std::nullopt;
        // The lowest value has no positive counterpart in qint64, so it is returned directly
        // rather than by negation.
        return magnitude == limit + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> numberValue(QStringView literal)
{
    const std::string text = literal.toLatin1().toStdString();
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The same error code covers both directions, so the decimal position decides: "1e-400" gives
    // -400 + 1, below zero, and reads as zero with its sign kept, while "1e400" gives 401 and has
    // no value.
    if (ec == std::errc::result_out_of_range) {
        const Literal parts = split(literal);
        // Too small for a double: zero. Too large: no value.
        if (parts.digits.isEmpty() || parts.exponent + parts.digits.size() < 0)
            return parts.negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    // The whole literal must be consumed; a number followed by other text yields nothing.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace JsonReader
