/*
 * Loads espeak-ng at run time and fills a table of its functions, all or nothing: load() gives a
 * table with each pointer set, or null.
 */
#include "EspeakLibrary.h"

#include "PlatformLog.h"

#include <QLibrary>

#include <optional>

namespace {

template<typename Function>
bool resolve(QLibrary &library, const char *name, Function &into)
{
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

} // namespace

const EspeakLibrary *EspeakLibrary::load()
{
    // Runs on the first call only, and a failure is kept as well: later calls return null without
    // another try or warning.
    static const std::optional<EspeakLibrary> loaded = []() -> std::optional<EspeakLibrary> {
        // The soname, never the unversioned development link.
        QLibrary library(QStringLiteral("espeak-ng"), 1);
        if (!library.load()) {
            qCWarning(lcSpeech).noquote() << "espeak-ng cannot be loaded:" << library.errorString();
            return std::nullopt;
        }
        EspeakLibrary functions;
        if (!resolve(library, "espeak_Initialize", functions.initialize)
            || !resolve(library, "espeak_SetSynthCallback", functions.setSynthCallback)
            || !resolve(library, "espeak_SetVoiceByProperties", functions.setVoiceByProperties)
            || !resolve(library, "espeak_Synth", functions.synth)
            || !resolve(library, "espeak_Cancel", functions.cancel)) {
            qCWarning(lcSpeech).noquote() << "espeak-ng lacks a function:" << library.errorString();
            return std::nullopt;
        }
        // The pointers stay valid after `library` goes out of scope, because destroying a QLibrary
        // does not unload it.
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}
