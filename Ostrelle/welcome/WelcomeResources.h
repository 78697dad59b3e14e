#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The application's resource files (the heading font, the onboarding's
// pictures and video) and the heading font's registration.
//
// Resources come from one folder fixed by how the program was built: the
// packaged install's data folder (<prefix>/share/velbo, found from the
// executable so a moved release folder still finds its own), or, for a bare
// build, the source tree's Resources/. Never the current working directory:
// a program started inside a downloaded folder must not load a font or a
// video that happens to lie there.
namespace WelcomeResources {

// The folder of this build; empty when it cannot be told.
QString folder();
// The rule itself: the source tree's folder for a bare build, else
// <applicationDir>/../share/velbo.
QString folderFor(bool bareBuild, const QString &applicationDir);

// The file URL of "<name>.<type>" in folder(), or none when no such file
// exists. A name or type with a path separator finds nothing.
std::optional<QUrl> url(const QString &name, const QString &type);
std::optional<QUrl> url(const QString &name, const QString &type, const QString &folder);

// The family of the heading font ("Anton-Regular.ttf"), registered with the
// application's font database on first use; none without the file or when
// it cannot be loaded. Needs a QGuiApplication.
const std::optional<QString> &headingFontName();

// The registration on an explicit file: its first family, registered only
// when no font of that family is available yet.
std::optional<QString> registerFont(const QString &file);

} // namespace WelcomeResources
