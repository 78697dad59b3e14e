#pragma once

#include "JsonReader.h"
#include "Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

// Strict decoding of JSON into the service records: unknown members are
// ignored, a required member that is missing or null fails, a member of the
// wrong JSON type fails whether required or not, and one bad element fails
// the whole list. Failures name the coding path ("departures[3].trip.headsign").
namespace JsonDecoder {

// How member names are matched against field names.
enum class Names {
    snakeCase, // the service's names: "departure_timestamp" matches departureTimestamp
    exact,     // the stored form: names as written
};

struct Error
{
    QString codingPath;  // empty for the whole document
    QString description; // "Bad date …" for an unreadable instant
    // Where parsing stopped in a text that is no JSON; the description ends
    // with it (atOffset()).
    std::optional<qsizetype> offset = std::nullopt;
    QString toString() const;
    bool operator==(const Error &) const = default;
};

// How a description ends with where parsing stopped: " (at 12)".
QString atOffset(qsizetype offset);

template<typename T>
using Decoded = Result<T, Error>;

// Thrown by the readers below and caught by decode(); never leaves it.
struct Failure
{
    Error error;
};

// The service's member-name rule: split at inner underscores, first word
// lower case, further words capitalised; leading and trailing underscores stay.
QString convertFromSnakeCase(const QString &name);

// The date rule: an internet date-time with a zone ("Z" or ±hh:mm), without
// or with fractional seconds. Nothing for any other text.
std::optional<QDateTime> parseInstant(QStringView text);

class Object;

// One JSON value at a coding path.
class Node
{
public:
    Node(const JsonReader::Value &value, QString path, Names names);

    QString text() const;
    qint64 integer() const;
    double number() const;
    bool flag() const;
    QDateTime instant() const;
    Object object() const;

    template<typename Read>
    auto list(Read &&read) const
    {
        using Element = std::decay_t<std::invoke_result_t<Read &, const Node &>>;
        const JsonReader::Value &value = expect(JsonReader::Value::Kind::array, "an array");
        QList<Element> out;
        out.reserve(qsizetype(value.elements.size()));
        for (std::size_t i = 0; i < value.elements.size(); ++i)
            out.append(std::invoke(read, Node(value.elements[i], m_path + u'[' + QString::number(i) + u']', m_names)));
        return out;
    }

    const QString &path() const { return m_path; }
    [[noreturn]] void fail(const QString &description) const;

private:
    const JsonReader::Value &expect(JsonReader::Value::Kind kind, const char *what) const;

    const JsonReader::Value *m_value;
    QString m_path;
    Names m_names;
};

// A JSON object whose members are looked up by field name.
class Object
{
public:
    Object(const JsonReader::Value &value, QString path, Names names);

    // The member for a field; nothing when it is missing or null.
    std::optional<Node> member(QStringView field) const;

    template<typename Read>
    auto required(QStringView field, Read &&read) const
    {
        const std::optional<Node> node = member(field);
        if (!node)
            throw Failure{Error{childPath(field), QStringLiteral("missing required value")}};
        return std::invoke(read, *node);
    }

    template<typename Read>
    auto optional(QStringView field, Read &&read) const
        -> std::optional<std::decay_t<std::invoke_result_t<Read &, const Node &>>>
    {
        const std::optional<Node> node = member(field);
        if (!node)
            return std::nullopt;
        return std::invoke(read, *node);
    }

private:
    QString childPath(QStringView field) const;

    const JsonReader::Value *m_value;
    QString m_path;
    Names m_names;
};

// Reads a list of records with the given element reader.
template<typename Read>
auto listOf(Read read)
{
    return [read](const Node &node) { return node.list(read); };
}

// Parses the body and decodes its root with the given reader.
template<typename Read>
auto decode(QByteArrayView body, Names names, Read &&read)
    -> Decoded<std::decay_t<std::invoke_result_t<Read &, const Node &>>>
{
    auto parsed = JsonReader::parse(body);
    if (!parsed)
        return Error{QString(),
                     QStringLiteral("The data is not valid JSON: ") + parsed.error().reason
                         + atOffset(parsed.error().offset),
                     parsed.error().offset};
    try {
        return std::invoke(read, Node(parsed.value(), QString(), names));
    } catch (const Failure &failure) {
        return failure.error;
    }
}

} // namespace JsonDecoder
