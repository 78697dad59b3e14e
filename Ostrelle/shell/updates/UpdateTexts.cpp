#include "UpdateTexts.h"

#include "L.h"

namespace UpdateTexts {

Message checkFailed()
{
    return {L::pick(QStringLiteral("Aktualizace se nepodařilo ověřit"), QStringLiteral("Couldn't check for updates")),
            L::pick(QStringLiteral("Zkontrolujte připojení a zkuste to znovu."),
                    QStringLiteral("Check your connection and try again.")),
            true};
}

Message upToDate(const QString &version)
{
    return {L::pick(QStringLiteral("Máte nejnovější verzi"), QStringLiteral("You're up to date")),
            L::pick(QStringLiteral("Velbo ") + version + QStringLiteral(" je aktuální."),
                    QStringLiteral("Velbo ") + version + QStringLiteral(" is the newest version."))};
}

Message unusable()
{
    return {L::pick(QStringLiteral("Informace o aktualizaci nelze použít"),
                    QStringLiteral("Couldn't use the update information")),
            L::pick(QStringLiteral("Údaje serveru aktualizací o nových verzích nejdou použít, a tak se nic nestáhlo. "
                                   "Zkuste to později."),
                    QStringLiteral("The update server's information about new versions can't be used, so nothing "
                                   "was downloaded. Try again later.")),
            true};
}

QString notInstalled()
{
    return L::pick(QStringLiteral("Aktualizaci se nepodařilo nainstalovat"),
                   QStringLiteral("The update couldn't be installed"));
}

QString tooLarge(qint64 bytes)
{
    return L::pick(QStringLiteral("archiv by měl %1 bajtů, víc než kterékoli vydání"),
                   QStringLiteral("the archive would have %1 bytes, more than a release ever has"))
        .arg(bytes);
}

QString withDetail(const QString &reason, const QString &detail)
{
    const QString words = detail.trimmed();
    return words.isEmpty() ? reason : reason + QStringLiteral(": ") + words;
}

} // namespace UpdateTexts
