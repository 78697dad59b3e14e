// Feeds arbitrary bytes to the stored form of the platform lists (the
// additional platforms and the history in the settings file). Whatever
// decodes must survive the stored form unchanged, and no text of it may be
// longer than the records keep.
#include "ServiceText.h"
#include "StopSearchResult.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkLength(const std::optional<QString> &text)
{
    if (text && text->size() > ServiceText::maximumLength)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto platforms = StopSearchResult::fromStoredList(stored);
    if (!platforms.ok())
        return 0;
    for (const StopSearchResult &platform : platforms.value()) {
        checkLength(platform.id);
        checkLength(platform.displayName);
        checkLength(platform.platformCode);
        (void)platform.badge();
        (void)qHash(platform);
    }
    const auto back = StopSearchResult::fromStoredList(StopSearchResult::storedList(platforms.value()));
    if (!back.ok() || back.value() != platforms.value())
        std::abort();
    return 0;
}
