#include "SettingsMigration.h"

#include "AppInfo.h"
#include "DataLog.h"
#include "Settings.h"

namespace SettingsMigration {
namespace {

// The store's primary stop: its presence marks a domain that holds settings.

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

} // namespace SettingsMigration
