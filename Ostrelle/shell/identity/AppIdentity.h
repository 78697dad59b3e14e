#pragma once

#include "ProgramPath.h"

#include <QIcon>
#include <QString>

// Who this copy of the application is: a bare build (run from inside its
// build tree) or a packaged one (installed by `cmake --install`, or a release
// folder unpacked anywhere), and the names that follow from that.
namespace AppIdentity {

// Installed or a release folder: its identifier names its settings, and the
// login item, crash client and updates are on.
bool isPackaged();

// The desktop entry's id ("app.velbo.quay"), empty in a bare build.
QString desktopEntryId();

// The well-known name on the session bus: the identifier; in a bare build
// the identifier with the executable's name appended, so that a bare build
// and an installed copy never hand over to each other (a bus name needs at
// least two elements, which an executable's name alone is not).
QString busName();
// Rules of the D-Bus specification: the name as given when it is valid,
// else with every offending character replaced by "_".
QString busNameElement(const QString &text);
// "/app/velbo/quay" for "app.velbo.quay", as org.freedesktop.Application asks.
QString objectPath(const QString &busName);

// Where the application's pictures, video and icons are: share/velbo beside
// the executable's bin folder when packaged, the source tree's Resources/ in
// a bare build.
QString resourceDirectory();
// The icon theme folder (hicolor inside) of this copy.
QString iconDirectory();

// The application's own icon: the theme folder's PNGs named after the
// identifier, read when first drawn; the installed theme's icon of that name
// when the folder has none.
QIcon applicationIcon();

// Sets who the application is before any window exists: its name (titles
// without one of their own read "Velbo"), its desktop entry and its icon,
// which every window and dialog takes.
void setUpApplication();

// The file at the root of a release folder that names it a Velbo release.
inline constexpr const char *releaseMarker = ProgramPath::releaseMarker;

} // namespace AppIdentity
