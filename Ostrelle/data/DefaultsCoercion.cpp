/*
 * Turns typed settings into the values QSettings stores and back again, keeping no state between
 * calls. The writers give a string, a byte array or a list of strings; the readers check the exact
 * type of the variant before they parse it, so a value of another kind reads as none instead of
 * being converted. The readers count on fileForm having run first, because it makes a value just
 * written look like the same value parsed from the file. toText is the gate through which the
 * integer, boolean, number and dictionary readers go.
 */
#include "DefaultsCoercion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

namespace DefaultsCoercion {
namespace {

const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

// Tests the type itself, because QVariant would also convert a number or a byte array to a string
// when asked.
bool isPlainText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// Outer white space is not part of a number: QSettings trims it off unquoted
// values, so it is only there when someone quoted it in on purpose.
bool hasOuterSpace(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// Takes one optional sign and then ASCII digits only: "-12" and "+7" pass, while "", "-", "1.5"
// and " 5" do not. The range is left to toInteger.
bool isWholeDecimal(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

QVariant fileForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.isEmpty())
            return {};
        if (list.size() == 1)
            return list.front();
        return list;
    }
    case QMetaType::QVariantList: {
        // A list holding escaped '@' texts comes back as variants; it is still
        // a list of texts when every element is one.
        const QVariantList list = value.toList();
        QStringList texts;
        for (const QVariant &element : list) {
            // One element of another kind leaves the whole list as it came, and toTextList then
            // reads it as none.
            if (!isPlainText(element))
                return value;
            texts.append(element.toString());
        }
        // Goes through the string list case once more, so a variant list of one text also becomes
        // that text.
        return fileForm(texts);
    }
    default:
        return value;
    }
}

std::optional<QString> toText(const QVariant &stored)
{
    if (!isPlainText(stored))
        return std::nullopt;
    return stored.toString();
}

std::optional<qint64> toInteger(const QVariant &stored)
{
    const auto text = toText(stored);
    if (!text || !isWholeDecimal(*text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    // Digits alone can still be too large: "9223372036854775808" is one past the 64-bit maximum
    // and reads as none.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> toBoolean(const QVariant &stored)
{
    const auto text = toText(stored);
    // An empty optional equals neither text, so a value that is not a string falls through to
    // none, as do "True" and "1".
    if (text == trueText)
        return true;
    if (text == falseText)
        return false;
    return std::nullopt;
}

std::optional<double> toNumber(const QVariant &stored)
{
    const auto text = toText(stored);
    if (!text || hasOuterSpace(*text))
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QByteArray> toData(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

std::optional<QStringList> toTextList(const QVariant &stored)
{
    if (!stored.isValid())
        return QStringList();
    // A list of one text is indistinguishable from a plain text in the file, so any single text
    // reads as a list of one.
    if (isPlainText(stored))
        return QStringList{stored.toString()};
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    return std::nullopt;
}

std::optional<TextDictionary> toTextDictionary(const QVariant &stored)
{
    const auto text = toText(stored);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    TextDictionary dictionary;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The dictionary is taken whole or not at all: {"a":"x","b":1} reads as none, not as the
        // one good entry.
        if (!it.value().isString())
            return std::nullopt;
        dictionary.insert(it.key(), it.value().toString());
    }
    return dictionary;
}

QVariant fromText(const QString &value)
{
    return value;
}

QVariant fromInteger(qint64 value)
{
    return QString::number(value);
}

QVariant fromBoolean(bool value)
{
    return value ? trueText : falseText;
}

std::optional<QVariant> fromNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Shortest text that reads back as the same double, in the C locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QVariant fromData(const QByteArray &value)
{
    return value;
}

QVariant fromTextList(const QStringList &value)
{
    return value;
}

// An empty dictionary becomes "{}" and so, unlike an empty list, still has a text in the file.
QVariant fromTextDictionary(const TextDictionary &value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace DefaultsCoercion
