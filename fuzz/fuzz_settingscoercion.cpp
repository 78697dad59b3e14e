// Feeds values of every shape QSettings hands back (text, bytes, a list of
// texts, a list of variants) to the settings readers. Besides crashes and
// sanitizer reports, it checks that whatever a reader accepts comes back the
// same through its writer and the file form.
#include "DefaultsCoercion.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace DefaultsCoercion;

template<typename T, typename Read, typename Write>
void checkRoundTrip(const QVariant &stored, Read read, Write write)
{
    const std::optional<T> value = read(stored);
    if (!value)
        return;
    const QVariant written = write(*value);
    if (read(fileForm(written)) != value)
        std::abort();
}

QVariant shaped(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const char shape = bytes.front();
    const QByteArrayView rest = bytes.sliced(1);
    const QString text = QString::fromUtf8(rest);
    switch (shape % 4) {
    case 0:
        return text;
    case 1:
        return rest.toByteArray();
    case 2:
        return text.split(QChar(0));
    default: {
        QVariantList list;
        const QStringList parts = text.split(QChar(0));
        for (qsizetype i = 0; i < parts.size(); ++i)
            list.append(i % 2 ? QVariant(parts[i].toUtf8()) : QVariant(parts[i]));
        return list;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant stored = fileForm(shaped(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size))));

    checkRoundTrip<QString>(stored, &toText, &fromText);
    checkRoundTrip<qint64>(stored, &toInteger, &fromInteger);
    checkRoundTrip<bool>(stored, &toBoolean, &fromBoolean);
    checkRoundTrip<QByteArray>(stored, &toData, &fromData);
    checkRoundTrip<QStringList>(stored, &toTextList, &fromTextList);
    checkRoundTrip<TextDictionary>(stored, &toTextDictionary, &fromTextDictionary);
    if (const std::optional<double> number = toNumber(stored)) {
        const std::optional<QVariant> written = fromNumber(*number);
        if (!written || toNumber(fileForm(*written)) != number)
            std::abort();
    }
    return 0;
}
