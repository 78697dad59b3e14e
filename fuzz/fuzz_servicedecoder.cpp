// Feeds arbitrary bytes to every decoder of the service's answers and of the
// stored platform form. Besides crashes and sanitizer reports, it checks that
// whatever decodes as platforms survives the stored form unchanged.
#include "ServiceDecoder.h"
#include "StopSearchResult.h"

#include <cstdint>
#include <cstdlib>

namespace {

void touch(const StopSearchResult &platform)
{
    (void)platform.badge();
    (void)qHash(platform);
}

void checkStoredRoundTrip(const QList<StopSearchResult> &platforms)
{
    const auto back = StopSearchResult::fromStoredList(StopSearchResult::storedList(platforms));
    if (!back.ok() || back.value() != platforms)
        std::abort();
    for (const StopSearchResult &platform : platforms)
        if (qHash(platform, 3) != qHash(back.value()[&platform - platforms.data()], 3))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto departures = ServiceDecoder::departures(body); departures.ok()) {
        for (const Departure &departure : departures.value().departures) {
            (void)departure.mode();
            (void)departure.time();
        }
    }
    if (const auto platforms = ServiceDecoder::platforms(body); platforms.ok()) {
        for (const StopSearchResult &platform : platforms.value())
            touch(platform);
        checkStoredRoundTrip(platforms.value());
    }
    if (const auto nearby = ServiceDecoder::aroundMe(body); nearby.ok()) {
        for (const AroundMeResponse::Group &group : nearby.value().groups)
            checkStoredRoundTrip(group.platforms);
    }
    if (const auto stored = StopSearchResult::fromStoredList(body); stored.ok())
        checkStoredRoundTrip(stored.value());
    return 0;
}
