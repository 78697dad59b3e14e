#include "MediaModule.h"

#include "MediaLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace MediaModule {
namespace {

struct Loaded
{
    const MediaEngine::Entry *entry = nullptr;
    QString problem;
};

Loaded load()
{
    const QString file = path();
    if (!QFileInfo::exists(file))
        return {nullptr, QStringLiteral("the media module %1 is missing").arg(file)};
    // Never unloaded: libav keeps process-wide state, and engines may live
    // until the process ends.
    QLibrary library(file);
    if (!library.load())
        return {nullptr, QStringLiteral("the media module cannot be loaded: %1").arg(library.errorString())};
    const auto function = reinterpret_cast<MediaEngine::EntryFunction>(library.resolve(MediaEngine::entrySymbol));
    if (!function)
        return {nullptr, QStringLiteral("%1 is not a Velbo media module").arg(file)};
    const MediaEngine::Entry *entry = function();
    if (!entry || entry->version != MediaEngine::interfaceVersion || !entry->makeEncoder || !entry->makeDecoder)
        return {nullptr, QStringLiteral("the media module %1 belongs to another build of Velbo").arg(file)};
    qCDebug(lcMedia) << "loaded" << file;
    return {entry, {}};
}

const Loaded &loaded()
{
    // Thread-safe once: the onboarding decodes on the main thread, a tool may
    // encode elsewhere.
    static const Loaded result = [] {
        Loaded made = load();
        if (!made.entry)
            qCWarning(lcMedia).noquote() << made.problem;
        return made;
    }();
    return result;
}

} // namespace

QString path()
{
    // The kernel's link to the running executable: not a name the caller,
    // the working folder or the environment can change.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(executable).absolutePath() + u'/'
                           + QStringLiteral(VELBO_MEDIA_MODULE_FROM_BINARY));
}

std::optional<QString> problem()
{
    const Loaded &module = loaded();
    if (module.entry)
        return std::nullopt;
    return module.problem;
}

std::unique_ptr<MediaEngine::Encoder> makeEncoder()
{
    const Loaded &module = loaded();
    return module.entry ? module.entry->makeEncoder() : nullptr;
}

std::unique_ptr<MediaEngine::Decoder> makeDecoder()
{
    const Loaded &module = loaded();
    return module.entry ? module.entry->makeDecoder() : nullptr;
}

} // namespace MediaModule
