/*
 * Loads Qt's Czech catalogue and hands it to the application; English needs none, so nothing is
 * loaded for it.
 */
#include "QtTranslations.h"

#include "L.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace QtTranslations {

QString systemFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install(QCoreApplication &app, bool czech, const QString &folder)
{
    if (!czech)
        return false;
    auto translator = std::make_unique<QTranslator>();
    // "qt_cs" names the catalogues of every Qt module the system has.
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qt"), QStringLiteral("_"),
                          folder)
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    // Installing does not transfer ownership. Until this point a failure deletes the translator;
    // from here the application does, as its parent.
    translator.release()->setParent(&app);
    return true;
}

bool install(QCoreApplication &app)
{
    return install(app, L::isCzech(), systemFolder());
}

} // namespace QtTranslations
