/*
 * Provides the installation's identifier, from the settings or freshly made. installID() stores a
 * fresh one through loadInstallID(), while installIDUnsaved() writes nothing. Each keeps its own
 * static value, so later changes to the settings have no effect on a running process.
 */
#include "InstallID.h"

#include "Settings.h"

#include <QUuid>

namespace UsageCount {
namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A new identifier, in lower case.
QString freshID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

bool isCanonicalUUID(const QString &text)
{
    // Checked first, so the loop only has to tell the four hyphen positions from the 32 digits.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return false;
    }
    return true;
}

QString loadInstallID(Defaults &defaults)
{
    if (const auto stored = Settings::installID.read(defaults))
        return *stored;
    const QString fresh = freshID();
    Settings::installID.write(defaults, fresh);
    return fresh;
}

QString installIDUnsaved()
{
    // The argument of value_or is evaluated even when an identifier is stored; the fresh one is
    // then dropped.
    static const QString id = Settings::installID.read(Defaults::standard()).value_or(freshID());
    return id;
}

QString installID()
{
    static const QString id = [] {
        Defaults defaults = Defaults::standard();
        return loadInstallID(defaults);
    }();
    return id;
}

} // namespace UsageCount
