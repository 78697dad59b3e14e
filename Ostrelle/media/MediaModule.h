#pragma once

#include "MediaEngine.h"

#include <QString>

#include <memory>
#include <optional>

// Finds and loads the media module once per process, the first time a video
// is written or played. The module is looked for at one absolute place
// beside the running executable (the build tree and every installation keep
// the same layout), never through the working folder or the environment.
namespace MediaModule {

// Where the module is looked for.
QString path();

// Why videos cannot be made or played in this process; nothing when the
// module is loaded and of this build's interface. Loads it on the first call.
std::optional<QString> problem();

// A new engine from the module; null (see problem()) when it is unusable.
std::unique_ptr<MediaEngine::Encoder> makeEncoder();
std::unique_ptr<MediaEngine::Decoder> makeDecoder();

} // namespace MediaModule
