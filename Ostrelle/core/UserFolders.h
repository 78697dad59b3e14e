#pragma once

#include <QString>

// The user's folders as the environment names them, byte for byte
// (SafeFile::decodeName): a home whose name is no UTF-8 is that folder, not
// one beside it named with U+FFFD. Paths built from these reach the system
// only through SafeFile::encodeName.
namespace UserFolders {

// $HOME, cleaned; "/" when unset or empty.
QString home();

// $`variable` (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME…) when it is
// an absolute path (the XDG rule: a relative one is ignored), cleaned; else
// home() + `belowHome` ("/.config").
QString xdgHome(const char *variable, const QString &belowHome);

} // namespace UserFolders
