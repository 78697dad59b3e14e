#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (the reasons it gives for a failed file operation, the
// words of its standard dialogs) in the application's language. Qt speaks
// English by itself; its Czech catalogue comes with the system's Qt
// translations, when they are installed.
namespace QtTranslations {

// Where the system keeps Qt's catalogues.
QString systemFolder();

// Installs Qt's Czech catalogue from `folder` into `app` when `czech`; the
// application owns it from then on. False when nothing was installed: English
// texts, or no catalogue there.
bool install(QCoreApplication &app, bool czech, const QString &folder);

// The above for this process's language (L::isCzech()) and the system's folder.
bool install(QCoreApplication &app);

} // namespace QtTranslations
