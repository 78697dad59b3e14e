// A media module as another build of Velbo would leave it: the entry point
// is there, the interface version is not this build's.

#include "MediaEngine.h"

extern "C" Q_DECL_EXPORT const MediaEngine::Entry *velbo_media_entry()
{
    static const MediaEngine::Entry entry{MediaEngine::interfaceVersion + 1, nullptr, nullptr};
    return &entry;
}
