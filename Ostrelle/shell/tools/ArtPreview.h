#pragma once

#include <QString>

namespace Canvas {
class Context;
}

// Command-line tools that render the board and the vehicle art to files.
// A failed write is told in one line (SafeFile); a tool that writes a folder
// of files stops at the first, as the rest would fail alike. Each answers
// whether everything was written.
namespace ArtPreview {

// The 1200 x 630 link picture: the link board and the Tatra T3 standing in
// front of it with its doors open, tramHeight points high, as PNG.
bool linkPreview(const QString &path, double tramHeight, bool ring);

// The background, the link board and its mark (with or without the ring)
// into a context of 1200 x 630 points.
void drawLinkBoard(Canvas::Context &context, bool ring);

// The twelve-second link video as an MP4 file, replacing any file at path.
// When this installation cannot write videos at all (its media module is
// unusable) it says so on standard error and touches nothing.
bool linkVideo(const QString &path);

// Four sample boards on one 1080 x 2228 PNG.
bool boardTest(const QString &path);

// The gallery: one PNG per chosen vehicle with its doors closed, half and
// fully open, and "dock-size.png" with many vehicles at the size they run
// along the panel. Creates directory (with its parents) first; a link at its
// end is followed as SafeFile follows one.
bool render(const QString &directory);

// Every family of the table as five PNG door frames facing left at scale 2,
// and "manifest.json" describing them; a family without a picture is still
// listed. Creates directory (with its parents) first, as render() does.
bool exportAssets(const QString &directory);

} // namespace ArtPreview
