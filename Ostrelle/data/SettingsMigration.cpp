#include "SettingsMigration.h"

#include "AppInfo.h"
#include "DataLog.h"
#include "Settings.h"

namespace SettingsMigration {
namespace {

// The store's primary stop, "stopID", marks a domain that holds settings.
std::optional<QString> copyEarlierDomain(Defaults &current, const QStringList &earlierDomains)
{
    if (Settings::stopID.isStored(current))
        return std::nullopt;
    for (const QString &domain : earlierDomains) {
        if (domain.isEmpty() || domain == current.domain())
            continue;
        const Defaults earlier(domain);
        if (!earlier.isReadable() || !Settings::stopID.isStored(earlier))
            continue;
        if (!current.copyAllFrom(earlier)) {
            qCWarning(lcSettings) << "could not carry the settings of" << domain << "over";
            return std::nullopt;
        }
        qCInfo(lcSettings) << "carried the settings of" << domain << "over to" << current.domain();
        return domain;
    }
    return std::nullopt;
}

// The language list was kept under the other platform's name. Read once: the
// value goes to its own name (one already there wins) and the old name goes;
// a failed write keeps the old name for the next start.
void renameLanguageList(Defaults &current)
{
    const auto &former = Settings::formerPreferredLanguages;
    if (!former.isStored(current))
        return;
    if (!Settings::preferredLanguages.isStored(current)) {
        if (const std::optional<QStringList> list = former.read(current)) {
            if (!Settings::preferredLanguages.write(current, *list))
                return;
        }
    }
    former.remove(current);
}

} // namespace

QStringList earlierDomains()
{
    return {QString::fromUtf8(AppInfo::formerIdentifier), Defaults::executableName()};
}

void run()
{
    Defaults current = Defaults::standard();
    run(current, earlierDomains());
}

std::optional<QString> run(Defaults &current, const QStringList &earlierDomains)
{
    const std::optional<QString> copied = copyEarlierDomain(current, earlierDomains);
    renameLanguageList(current);
    return copied;
}

} // namespace SettingsMigration
