#pragma once

#include <QString>

// Command-line tools that render the board and the vehicle art to files.
// They report nothing: a failed drawing or write is passed over.
namespace ArtPreview {

// Four sample boards on one 1080 x 2228 PNG.
void boardTest(const QString &path);

// The gallery: one PNG per chosen vehicle with its doors closed, half and
// fully open, and "dock-size.png" with many vehicles at their Dock size.
// Creates directory (with its parents) first.
void render(const QString &directory);

// Every family of the table as five PNG door frames facing left at scale 2,
// and "manifest.json" describing them; a family without a picture is still
// listed. Creates directory (with its parents) first.
void exportAssets(const QString &directory);

} // namespace ArtPreview
