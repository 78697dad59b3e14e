/*
 * Builds the bilingual strings that report how an update went. Each call passes a Czech and an
 * English wording to L::pick and uses the one it returns, so nothing is cached between calls.
 * Three functions return a whole Message, while the others return a single title or reason. Only
 * logged() has a side effect: it writes to the log.
 */
#include "UpdateTexts.h"

#include "L.h"
#include "ShellLog.h"

#include <QLocale>

#include <cerrno>
#include <cmath>

namespace UpdateTexts {

Message checkFailed()
{
    return {L::pick(QStringLiteral("Aktualizace se nepodařilo ověřit"), QStringLiteral("Couldn't check for updates")),
            L::pick(QStringLiteral("Zkontrolujte připojení a zkuste to znovu."),
                    QStringLiteral("Check your connection and try again.")),
            true};
}

// The failure flag keeps its default of false, so Updates shows this notice without the warning
// sign.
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
            L::pick(QStringLiteral("Údaje serveru aktualizací o nových verzích nelze použít, a tak se nic nestáhlo. "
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

// Below 2^53 the cast to qint64 is in range and drops any fraction: 1234567.0 gives "1234567". A
// value such as 1e20 would not fit in qint64, so it is formatted as a double and reads "1e+20".
QString tooLarge(double bytes)
{
    // Whole numbers in full as long as a double holds them exactly.
    const QString number = std::abs(bytes) < 0x1p53 ? QString::number(qint64(bytes))
                                                    : QString::number(bytes, 'g', QLocale::FloatingPointShortest);
    return L::pick(QStringLiteral("archiv by měl %1 bajtů, víc než kterékoli vydání"),
                   QStringLiteral("the archive would have %1 bytes, more than a release ever has"))
        .arg(number);
}

QString cannotWrite(int error, const QString &folder, const QString &otherwise)
{
    switch (error) {
    // A used-up quota reads like a full disk, since either way the user has to free space.
    case ENOSPC:
    case EDQUOT:
        return L::pick(QStringLiteral("ve složce %1 není dost volného místa"),
                       QStringLiteral("there is not enough free space in %1"))
            .arg(folder);
    case EFBIG:
        return L::pick(QStringLiteral("systém ve složce %1 nedovolí tak velký soubor"),
                       QStringLiteral("the system does not allow a file this large in %1"))
            .arg(folder);
    case EACCES:
    case EPERM:
    case EROFS:
        return L::pick(QStringLiteral("do složky %1 nelze zapisovat"), QStringLiteral("%1 cannot be written to"))
            .arg(folder);
    default:
        return otherwise;
    }
}

// Returns `reason` unchanged, so a caller can wrap a message while passing it on. A detail that is
// empty or only white space writes no log line.
QString logged(const QString &reason, const QString &detail)
{
    const QString words = detail.trimmed();
    if (!words.isEmpty())
        qCInfo(lcUpdates).noquote() << reason + QStringLiteral(": ") + words;
    return reason;
}

} // namespace UpdateTexts
