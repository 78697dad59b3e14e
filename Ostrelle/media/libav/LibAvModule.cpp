#include "LibAvDecoder.h"
#include "LibAvEncoder.h"

// The module's one exported symbol; everything else stays hidden.
extern "C" Q_DECL_EXPORT const MediaEngine::Entry *velbo_media_entry()
{
    static const MediaEngine::Entry entry{
        MediaEngine::interfaceVersion,
        []() -> std::unique_ptr<MediaEngine::Encoder> { return std::make_unique<LibAvEncoder>(); },
        []() -> std::unique_ptr<MediaEngine::Decoder> { return std::make_unique<LibAvDecoder>(); },
    };
    return &entry;
}
