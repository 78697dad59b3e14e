#pragma once

#include <QString>

// Command-line tools that render the board and the vehicle art to files.
// They report nothing: a failed drawing or write is passed over.
namespace ArtPreview {

// Four sample boards on one 1080 x 2228 PNG.
void boardTest(const QString &path);

} // namespace ArtPreview
