/*
 * Gives typed access to a parsed JSON tree and reports failures with the path to the value. A Node
 * checks the kind of its value and converts it; an Object finds a member by name and hands it back
 * as a Node with a longer path and the same naming rule. A mismatch throws a Failure, so callers
 * get a usable value or none. Both types only point into the tree, which must outlive them.
 */
#include "JsonDecoder.h"

#include "ServiceText.h"

namespace JsonDecoder {

using JsonReader::Value;

QString Error::toString() const
{
    return codingPath.isEmpty() ? description : codingPath + QStringLiteral(": ") + description;
}

QString atOffset(qsizetype offset)
{
    return QStringLiteral(" (at %1)").arg(offset);
}

// Joins the words in camel case and keeps underscores at either end: "_stop_name_" becomes
// "_stopName_".
QString convertFromSnakeCase(const QString &name)
{
    qsizetype first = 0;
    while (first < name.size() && name[first] == u'_')
        ++first;
    // Covers the empty name as well. Without this return the backward loop below would find
    // nothing to stop at and run off the front.
    if (first == name.size())
        return name;
    qsizetype last = name.size() - 1;
    while (name[last] == u'_')
        --last;
    const QStringView core = QStringView(name).mid(first, last - first + 1);
    const QList<QStringView> words = core.split(u'_', Qt::SkipEmptyParts);
    // A single word is returned untouched, so its capitals survive; with two or more words each is
    // lower-cased first.
    if (words.size() < 2)
        return name;
    QString out = name.left(first) + words.first().toString().toLower();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString word = words[i].toString();
        out += word.left(1).toUpper() + word.mid(1).toLower();
    }
    return out + name.mid(last + 1);
}

namespace {

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> number(QStringView text, qsizetype pos, int count)
{
    // Reading past the end yields nothing instead of failing, so parseInstant() needs no length
    // check of its own.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool is(QStringView text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text[pos] == c;
}

} // namespace

// Accepts just the one layout below and returns nothing for any departure from it. The result is
// in UTC whatever offset the text had.
std::optional<QDateTime> parseInstant(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.f+](Z|±hh:mm)
    const auto year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
    const auto hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !is(text, 4, u'-') || !is(text, 7, u'-')
        || !is(text, 10, u'T') || !is(text, 13, u':') || !is(text, 16, u':'))
        return std::nullopt;
    qsizetype pos = 19;
    int milliseconds = 0;
    if (is(text, pos, u'.')) {
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Finer than a millisecond is dropped.
            if (pos - start < 3)
                milliseconds = milliseconds * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        // Fewer than three digits are scaled up: ".5" reads 5 and is multiplied twice to 500,
        // while ".12345" has already stopped at 123.
        for (qsizetype scale = pos - start; scale < 3; ++scale)
            milliseconds *= 10;
    }
    int offsetSeconds = 0;
    if (is(text, pos, u'Z')) {
        ++pos;
    } else if (is(text, pos, u'+') || is(text, pos, u'-')) {
        const int sign = text[pos] == u'-' ? -1 : 1;
        // From the sign, the hours are at +1, the colon at +3 and the minutes at +4, six
        // characters in all.
        const auto offsetHours = number(text, pos + 1, 2), offsetMinutes = number(text, pos + 4, 2);
        if (!offsetHours || !offsetMinutes || !is(text, pos + 3, u':') || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone makes the whole text invalid.
    if (pos != text.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, milliseconds);
    // The digits alone would let through 30 February or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The fields are local to the offset, so it is taken away: 12:00+02:00 becomes 10:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

Node::Node(const Value &value, QString path, Names names)
    : m_value(&value)
    , m_path(std::move(path))
    , m_names(names)
{
}

void Node::fail(const QString &description) const
{
    throw Failure{Error{m_path, description}};
}

// fail() throws, so the return is reached only when the kind matches.
const Value &Node::expect(Value::Kind kind, const char *what) const
{
    if (m_value->kind != kind)
        fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
    return *m_value;
}

QString Node::text() const
{
    return ServiceText::cut(expect(Value::Kind::string, "a text").text);
}

qint64 Node::integer() const
{
    // The tree holds a number as text, so each reader picks its own conversion and can quote the
    // text when it does not fit.
    const std::optional<qint64> value = JsonReader::integerValue(expect(Value::Kind::number, "an integer").text);
    if (!value)
        fail(QStringLiteral("number %1 is not a 64-bit integer").arg(ServiceText::quoted(m_value->text)));
    return *value;
}

double Node::number() const
{
    const std::optional<double> value = JsonReader::numberValue(expect(Value::Kind::number, "a number").text);
    if (!value)
        fail(QStringLiteral("number %1 is out of range").arg(ServiceText::quoted(m_value->text)));
    return *value;
}

bool Node::flag() const
{
    return expect(Value::Kind::boolean, "a flag").boolean;
}

QDateTime Node::instant() const
{
    const QString &text = expect(Value::Kind::string, "a date text").text;
    const std::optional<QDateTime> instant = parseInstant(text);
    if (!instant)
        fail(QStringLiteral("Bad date ") + ServiceText::quoted(text));
    return *instant;
}

Object Node::object() const
{
    return Object(expect(Value::Kind::object, "an object"), m_path, m_names);
}

Object::Object(const Value &value, QString path, Names names)
    : m_value(&value)
    , m_path(std::move(path))
    , m_names(names)
{
}

QString Object::childPath(QStringView field) const
{
    // Members of the root have no leading dot: "stop", then "stop.displayTimezone".
    return m_path.isEmpty() ? field.toString() : m_path + u'.' + field.toString();
}

std::optional<Node> Object::member(QStringView field) const
{
    // The first member whose (converted) name matches wins.
    for (const JsonReader::Member &member : m_value->members) {
        // Only names with an underscore are converted, so "display_name" and "displayName" both
        // match the field displayName.
        const bool convert = m_names == Names::snakeCase && member.name.contains(u'_');
        const bool matches = convert ? convertFromSnakeCase(member.name) == field : member.name == field;
        if (!matches)
            continue;
        // A null counts as absent. The search ends here even if a later member has the same name
        // and a value.
        if (member.value.kind == Value::Kind::null)
            return std::nullopt;
        return Node(member.value, childPath(field), m_names);
    }
    return std::nullopt;
}

} // namespace JsonDecoder
