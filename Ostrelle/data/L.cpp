#include "L.h"

#include <QLocale>

namespace L {
namespace {

std::optional<bool> &testOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

bool czechFor(const QStringList &preferredLanguages)
{
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    return first.startsWith(QLatin1String("cs")) || first.startsWith(QLatin1String("sk"));
}

bool isCzech()
{
    if (testOverride())
        return *testOverride();
    static const bool czech = czechFor(QLocale::system().uiLanguages());
    return czech;
}

void overrideForTesting(std::optional<bool> czech)
{
    testOverride() = czech;
}

} // namespace L
