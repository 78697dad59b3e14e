#include "Defaults.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <functional>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "velbo.data.settings")

QString executablePath()
{
    // Start-up reads the settings before the application object exists.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isInside(const QString &path, const QString &folder)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString dir = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !dir.isEmpty() && file.startsWith(dir + u'/');
}

std::chrono::milliseconds lockWait = std::chrono::seconds(2);

// Problems of a whole file are told once per process, not once per key.
enum class Trouble { unreadable, malformed, locked };

bool firstTime(Trouble trouble, const QString &path)
{
    static QMutex mutex;
    static QSet<QString> told[3];
    const QMutexLocker locker(&mutex);
    QSet<QString> &paths = told[int(trouble)];
    if (paths.contains(path))
        return false;
    paths.insert(path);
    return true;
}

// What QSettings met while reading the file, as a read problem.
void noteReadProblem(const QSettings &settings)
{
    const QString path = settings.fileName();
    switch (settings.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        if (firstTime(Trouble::malformed, path))
            qCWarning(lcSettings).noquote() << "settings file" << path << "is malformed: lines that cannot be read are ignored";
        break;
    case QSettings::AccessError:
        // Also the status of a file that can be read but not written: only a
        // file that is there and cannot be opened is a read problem.
        if (QFileInfo::exists(path) && !QFile(path).open(QIODevice::ReadOnly) && firstTime(Trouble::unreadable, path))
            qCWarning(lcSettings).noquote() << "could not read settings file" << path << "- using the defaults";
        break;
    }
}

// QSettings waits for its lock file without end; one that can never be taken
// (left behind undeletable, or a folder of that name) would hang the caller.
// A lock held by another writer is let go within moments.
bool lockIsFree(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Without the folder there is no lock to wait for; QSettings reports the write.
    if (!QDir().mkpath(folder))
        return true;
    QLockFile probe(path + QStringLiteral(".lock"));
    const bool blockedBefore = !firstTime(Trouble::locked, path);
    if (probe.tryLock(blockedBefore ? std::chrono::milliseconds(0) : lockWait)) {
        probe.unlock();
        return true;
    }
    if (!blockedBefore)
        qCWarning(lcSettings).noquote() << "could not lock settings file" << path << "- changes are kept in memory only";
    return false;
}

// Syncs a write and tells whether it reached the file. A read problem met
// before the write stays in QSettings' status and would hide how the write
// went, so the file is then read back.
bool finishWrite(QSettings &settings, QSettings::Status beforeWrite, const QString &what,
                 const std::function<bool()> &landed)
{
    settings.sync();
    const QSettings::Status status = settings.status();
    const bool ok = status == QSettings::NoError
        || (status == beforeWrite && QFileInfo(settings.fileName()).isReadable() && landed());
    if (!ok)
        qCWarning(lcSettings).noquote() << "could not write" << what << "to" << settings.fileName();
    return ok;
}

} // namespace

Defaults::Defaults(QString domain)
    : m_domain(std::move(domain))
    , m_filePath(configHome() + u'/' + m_domain + QStringLiteral(".conf"))
{
}

Defaults Defaults::standard()
{
    return Defaults(currentDomain());
}

QString Defaults::currentDomain()
{
    static const QString domain = [] {
        const QString identifier = QString::fromUtf8(AppInfo::identifier);
        return isBareBuild() || identifier.isEmpty() ? executableName() : identifier;
    }();
    return domain;
}

bool Defaults::isBareBuild()
{
    static const bool bare = isInside(executablePath(), QString::fromUtf8(AppInfo::buildDirectory));
    return bare;
}

QString Defaults::executableName()
{
    const QString name = QFileInfo(executablePath()).fileName();
    return name.isEmpty() ? QStringLiteral("velbo") : name;
}

QString Defaults::configHome()
{
    // XDG: a relative value is invalid and is ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

void Defaults::setLockWait(std::chrono::milliseconds wait)
{
    lockWait = wait;
}

bool Defaults::contains(const QString &key) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    noteReadProblem(settings);
    return settings.contains(key);
}

QStringList Defaults::keys() const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    noteReadProblem(settings);
    return settings.allKeys();
}

bool Defaults::isReadable() const
{
    return QSettings(m_filePath, QSettings::IniFormat).status() == QSettings::NoError;
}

std::optional<QVariant> Defaults::stored(const QString &key) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    noteReadProblem(settings);
    if (!settings.contains(key))
        return std::nullopt;
    return DefaultsCoercion::fileForm(settings.value(key));
}

bool Defaults::store(const QString &key, const std::optional<QVariant> &value)
{
    if (!lockIsFree(m_filePath))
        return false;
    QSettings settings(m_filePath, QSettings::IniFormat);
    noteReadProblem(settings);
    const QSettings::Status beforeWrite = settings.status();
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    return finishWrite(settings, beforeWrite, key, [&] {
        const QSettings back(m_filePath, QSettings::IniFormat);
        if (!value)
            return !back.contains(key);
        return back.contains(key)
            && DefaultsCoercion::fileForm(back.value(key)) == DefaultsCoercion::fileForm(*value);
    });
}

std::optional<QString> Defaults::text(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toText(*value) : std::nullopt;
}

std::optional<qint64> Defaults::integer(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toInteger(*value) : std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toBoolean(*value) : std::nullopt;
}

std::optional<double> Defaults::number(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toNumber(*value) : std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toData(*value) : std::nullopt;
}

std::optional<QStringList> Defaults::textList(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toTextList(*value) : std::nullopt;
}

std::optional<Defaults::TextDictionary> Defaults::textDictionary(const QString &key) const
{
    const auto value = stored(key);
    return value ? DefaultsCoercion::toTextDictionary(*value) : std::nullopt;
}

bool Defaults::setText(const QString &key, const QString &value)
{
    return store(key, DefaultsCoercion::fromText(value));
}

bool Defaults::setInteger(const QString &key, qint64 value)
{
    return store(key, DefaultsCoercion::fromInteger(value));
}

bool Defaults::setBoolean(const QString &key, bool value)
{
    return store(key, DefaultsCoercion::fromBoolean(value));
}

bool Defaults::setNumber(const QString &key, double value)
{
    return store(key, DefaultsCoercion::fromNumber(value));
}

bool Defaults::setData(const QString &key, const QByteArray &value)
{
    return store(key, DefaultsCoercion::fromData(value));
}

bool Defaults::setTextList(const QString &key, const QStringList &value)
{
    return store(key, DefaultsCoercion::fromTextList(value));
}

bool Defaults::setTextDictionary(const QString &key, const TextDictionary &value)
{
    return store(key, DefaultsCoercion::fromTextDictionary(value));
}

bool Defaults::remove(const QString &key)
{
    return store(key, std::nullopt);
}

bool Defaults::copyAllFrom(const Defaults &source)
{
    const QSettings from(source.m_filePath, QSettings::IniFormat);
    noteReadProblem(from);
    if (from.status() != QSettings::NoError)
        return false;
    if (!lockIsFree(m_filePath))
        return false;
    QSettings to(m_filePath, QSettings::IniFormat);
    noteReadProblem(to);
    const QSettings::Status beforeWrite = to.status();
    const QStringList keys = from.allKeys();
    for (const QString &key : keys)
        to.setValue(key, from.value(key));
    return finishWrite(to, beforeWrite, QStringLiteral("the settings of ") + source.m_domain, [&] {
        const QSettings back(m_filePath, QSettings::IniFormat);
        return std::all_of(keys.begin(), keys.end(), [&](const QString &key) { return back.contains(key); });
    });
}

bool Defaults::sync()
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    noteReadProblem(settings);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
