#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The one place that decides how each kind of setting sits in a settings file
// and what a reader accepts. An INI file holds text, so every value is written
// as the text (or byte array, or list of texts) that QSettings puts on its
// line, and a reader accepts only that form: a bool is the text true or false,
// an integer a whole decimal text, a number a finite decimal text.
namespace DefaultsCoercion {

using TextDictionary = QMap<QString, QString>;

// A value as QSettings hands it back, either parsed from the file or cached as
// this process last wrote it, brought to the form a fresh read of the file
// gives: a one-text list reads back as that text, an empty list as no value.
QVariant fileForm(const QVariant &value);

// Readers take the file form of a key that is present; none means the stored
// value is not of that kind. An empty list is stored as no value, so a present
// key without a value reads as the empty list and as nothing else.
std::optional<QString> toText(const QVariant &stored);
std::optional<qint64> toInteger(const QVariant &stored);
std::optional<bool> toBoolean(const QVariant &stored);
std::optional<double> toNumber(const QVariant &stored);
std::optional<QByteArray> toData(const QVariant &stored);
std::optional<QStringList> toTextList(const QVariant &stored);
// A dictionary of texts is the text of a JSON object whose values are all texts.
std::optional<TextDictionary> toTextDictionary(const QVariant &stored);

// Writers give the value to hand to QSettings.
QVariant fromText(const QString &value);
QVariant fromInteger(qint64 value);
QVariant fromBoolean(bool value);
// None for a value no reader would accept back (infinite or not a number).
std::optional<QVariant> fromNumber(double value);
QVariant fromData(const QByteArray &value);
QVariant fromTextList(const QStringList &value);
QVariant fromTextDictionary(const TextDictionary &value);

} // namespace DefaultsCoercion
