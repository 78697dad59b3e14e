/*
 * Loads the Inter faces once per process and builds fonts from them. font calls ensureRegistered
 * itself, so callers need no setup step. Without a QGuiApplication nothing is recorded and a later
 * call tries again; after a real attempt the outcome is kept, even a failure.
 */
#include "canvas/Fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <mutex>

#ifndef VELBO_INTER_FONT_DIR
// Only a default: a build can define the macro to point elsewhere.
#define VELBO_INTER_FONT_DIR "/usr/share/fonts/opentype/inter"
#endif

Q_LOGGING_CATEGORY(lcCanvasFonts, "velbo.canvas.fonts", QtInfoMsg)

namespace Canvas::Fonts {

namespace {

const QString family = QStringLiteral("Inter");

std::mutex registrationMutex;
bool registered = false;
bool interAvailable = false;

} // namespace

int numericWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::Regular:
        return 400;
    case FontWeight::Medium:
        return 500;
    case FontWeight::Semibold:
        return 600;
    case FontWeight::Bold:
        return 700;
    case FontWeight::Heavy:
        return 800;
    case FontWeight::Black:
        return 900;
    }
    return 400;
}

bool ensureRegistered()
{
    // Held while the files load, so a second thread waits and then gets the finished result.
    std::lock_guard lock(registrationMutex);
    if (registered)
        return interAvailable;
    // The font database needs the GUI application; try again once it exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString dir = QStringLiteral(VELBO_INTER_FONT_DIR);
    // A face that fails to load is logged and skipped; the others are still tried.
    for (const char *face : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black"}) {
        const QString file = dir + QStringLiteral("/Inter-") + QLatin1String(face) + QStringLiteral(".otf");
        if (QFontDatabase::addApplicationFont(file) < 0)
            qCWarning(lcCanvasFonts) << "cannot load" << file;
    }
    // Asks the database, not the loads above, so an Inter installed on the system counts too.
    interAvailable = QFontDatabase::families().contains(family);
    if (!interAvailable)
        qCWarning(lcCanvasFonts) << "Inter is missing; painted text uses the default sans-serif font";
    registered = true;
    return interAvailable;
}

QFont font(FontWeight weight, int pixelSize)
{
    const bool inter = ensureRegistered();
    QFont f;
    if (inter)
        f.setFamilies({family});
    else
        f.setStyleHint(QFont::SansSerif);
    // Qt rejects pixel sizes of 0 or less, so those become 1.
    f.setPixelSize(std::max(1, pixelSize));
    f.setWeight(QFont::Weight(numericWeight(weight)));
    f.setStyle(QFont::StyleNormal);
    // Unhinted outlines keep widths and shapes the same at every scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace Canvas::Fonts
