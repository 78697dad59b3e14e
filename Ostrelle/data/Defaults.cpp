#include "Defaults.h"

#include "AppInfo.h"
#include "DataLog.h"
#include "HeldFolders.h"
#include "SafeFile.h"
#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>
#include <QSettings>

#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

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
enum class Trouble { unreadable, malformed, locked, refused, lockRefused };

QMutex troubleMutex;
QSet<QString> troubles[5];

bool hasTrouble(Trouble trouble, const QString &path)
{
    const QMutexLocker locker(&troubleMutex);
    return troubles[int(trouble)].contains(path);
}

// True the first time this trouble is met for the file.
bool firstTime(Trouble trouble, const QString &path)
{
    const QMutexLocker locker(&troubleMutex);
    QSet<QString> &paths = troubles[int(trouble)];
    if (paths.contains(path))
        return false;
    paths.insert(path);
    return true;
}

// The path as Qt's file classes name it; empty, which names nothing, when
// its folder cannot be reached.
QString forQt(const QString &path)
{
    return HeldFolders::qtPath(path).value_or(QString());
}

bool isUnreadable(const QString &path)
{
    const QString file = forQt(path);
    return QFileInfo::exists(file) && !QFile(file).open(QIODevice::ReadOnly);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(forQt(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What QSettings met while reading the file at `path`, as a read problem.
void noteReadProblem(const QSettings &settings, const QString &path)
{
    switch (settings.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError:
        if (firstTime(Trouble::malformed, path))
            qCWarning(lcSettings).noquote()
                << "settings file" << SafeFile::shown(path) << "is malformed: lines that cannot be read are ignored";
        break;
    case QSettings::AccessError:
        // Also the status of a file that can be read but not written: only a
        // file that is there and cannot be opened is a read problem.
        if (isUnreadable(path) && firstTime(Trouble::unreadable, path))
            qCWarning(lcSettings).noquote()
                << "could not read settings file" << SafeFile::shown(path) << "- using the defaults";
        break;
    }
}

// QSettings waits for its lock file without end; one that can never be taken
// (left behind undeletable) would hang the caller. A lock held by another
// writer is let go within moments.
bool lockIsFree(const QString &path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    const QString lockFile = forQt(lockPath);
    // Without the folder there is no lock to wait for; QSettings reports the write.
    if (lockFile.isEmpty() || !QDir().mkpath(QFileInfo(lockFile).absolutePath()))
        return true;
    // QLockFile reads what stands at its path (a FIFO would block it for
    // ever) and deletes what looks stale (a device node, someone's link):
    // only a regular file, or none, is a lock.
    if (const std::optional<QString> what = SafeFile::otherThanFile(lockPath)) {
        if (firstTime(Trouble::lockRefused, path))
            qCWarning(lcSettings).noquote() << "settings lock" << SafeFile::shown(lockPath) << "is" << *what
                                            << "- not a file: changes are not saved";
        return false;
    }
    QLockFile probe(lockFile);
    const bool blockedBefore = hasTrouble(Trouble::locked, path);
    if (probe.tryLock(blockedBefore ? std::chrono::milliseconds(0) : lockWait)) {
        probe.unlock();
        return true;
    }
    if (firstTime(Trouble::locked, path))
        qCWarning(lcSettings).noquote() << "could not lock settings file" << SafeFile::shown(path)
                                        << "- changes are kept in memory only";
    return false;
}

void warnWriteFailed(const QString &what, const QString &path)
{
    qCWarning(lcSettings).noquote() << "could not write" << what << "to" << SafeFile::shown(path);
}

// Whether a write may go ahead: not while the lock cannot be taken, and not
// over a file that cannot be read, which a write would replace with only the
// keys of this process.
bool mayWrite(const QString &path, const QString &what)
{
    if (!lockIsFree(path))
        return false;
    if (isUnreadable(path)) {
        warnWriteFailed(what, path);
        return false;
    }
    return true;
}

// Syncs a write and tells whether it reached the file. A malformed file keeps
// QSettings' status at FormatError, which would hide how the write went; a
// write that landed has then replaced the file with one of QSettings' own form.
bool finishWrite(QSettings &settings, const QString &path, const QString &what)
{
    const QSettings::Status beforeWrite = settings.status();
    const QByteArray before = beforeWrite == QSettings::FormatError ? fileBytes(path) : QByteArray();
    settings.sync();
    const QSettings::Status status = settings.status();
    const bool ok = status == QSettings::NoError
        || (status == QSettings::FormatError && beforeWrite == QSettings::FormatError && fileBytes(path) != before);
    if (!ok)
        warnWriteFailed(what, path);
    return ok;
}

// The settings the program writes take a few hundred bytes, and its lists are
// short (a dozen stops of history): a file this large was not made by it.
// Parsing one costs time and memory at every start (a 100 MB file takes a
// minute and gigabytes), while a megabyte still parses in a blink.
constexpr qint64 maximumFileSize = 1024 * 1024;

// Only a regular file (or none yet) is settings: a FIFO would block the first
// read for ever, and a write would replace a device or FIFO with a file. Nor
// is one too large to be ours read, or written over.
bool isRefused(const QString &path)
{
    const SafeFile::Target target = SafeFile::inspect(path);
    if (target.kind == SafeFile::Kind::regular) {
        struct stat st
        {};
        if (::stat(SafeFile::encodeName(target.resolved).constData(), &st) != 0 || st.st_size <= maximumFileSize)
            return false;
        if (firstTime(Trouble::refused, path))
            qCWarning(lcSettings).noquote() << "settings file" << SafeFile::shown(path) << "is"
                                            << QStringLiteral("%1 MiB, larger than settings can be (%2 MiB):")
                                                   .arg(double(st.st_size) / (1024 * 1024), 0, 'f', 1)
                                                   .arg(maximumFileSize / (1024 * 1024))
                                            << "using the defaults, changes are not saved";
        return true;
    }
    if (target.kind == SafeFile::Kind::newPath)
        return false;
    const QString why = target.kind == SafeFile::Kind::special ? QStringLiteral("is ") + target.what
        : target.kind == SafeFile::Kind::folder                ? QStringLiteral("is a folder")
                                                               : QStringLiteral("cannot be used: ") + target.problem;
    if (firstTime(Trouble::refused, path))
        qCWarning(lcSettings).noquote() << "settings file" << SafeFile::shown(path)
                                        << why + QStringLiteral(", not a file:")
                                        << "using the defaults, changes are not saved";
    return true;
}

// The file before a write, to be put back should the write take it past the
// cap (the next start would refuse it whole); none when there is no file.
std::optional<QByteArray> bytesBefore(const QString &path)
{
    const SafeFile::Target target = SafeFile::inspect(path);
    if (target.kind != SafeFile::Kind::regular)
        return std::nullopt;
    return fileBytes(target.resolved);
}

// True when the file is within the cap after a write; else the write is
// undone (the file as it was, or none again) and said in one line.
bool keptWithinCap(const QString &path, const std::optional<QByteArray> &before, const QString &what)
{
    const SafeFile::Target target = SafeFile::inspect(path);
    struct stat st
    {};
    if (target.kind != SafeFile::Kind::regular || ::stat(SafeFile::encodeName(target.resolved).constData(), &st) != 0
        || st.st_size <= maximumFileSize)
        return true;
    QString reason;
    QFile made(forQt(target.resolved));
    const bool undone = before ? SafeFile::replace(target.resolved, *before, &reason) : made.remove();
    if (!before && !undone)
        reason = made.errorString();
    QString line = QStringLiteral("settings file %1 would grow past %2 MiB, larger than settings can be: %3 not saved")
                       .arg(SafeFile::shown(path), QString::number(maximumFileSize / (1024 * 1024)), what);
    if (!undone)
        line += QStringLiteral(", and the file could not be put back: ") + reason;
    qCWarning(lcSettings).noquote() << line;
    return false;
}

// The file as it stood when it was last parsed: another process's write
// (a new file renamed in) or an edit changes it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat st
    {};
    if (::stat(SafeFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// One parsed copy of each settings file, parsed again only when the file has
// changed: a large file would otherwise be read whole for every key.
struct Parsed
{
    FileStamp stamp;
    QString qtPath; // the path the settings were opened at
    std::unique_ptr<QSettings> settings;
};

QRecursiveMutex parsedMutex;
std::map<QString, Parsed> parsedFiles;

// The file's settings, under parsedMutex; none when the file is refused.
QSettings *parsed(const QString &path)
{
    if (isRefused(path)) {
        parsedFiles.erase(path);
        return nullptr;
    }
    QString why;
    const std::optional<QString> qtPath = HeldFolders::qtPath(path, &why);
    if (!qtPath) {
        if (firstTime(Trouble::refused, path))
            qCWarning(lcSettings).noquote() << "settings file" << SafeFile::shown(path) << "cannot be used:" << why
                                            << "- using the defaults, changes are not saved";
        parsedFiles.erase(path);
        return nullptr;
    }
    const FileStamp stamp = stampOf(path);
    Parsed &entry = parsedFiles[path];
    if (!entry.settings || !(entry.stamp == stamp) || entry.qtPath != *qtPath) {
        entry.settings.reset();
        entry.settings = std::make_unique<QSettings>(*qtPath, QSettings::IniFormat);
        entry.stamp = stamp;
        entry.qtPath = *qtPath;
        noteReadProblem(*entry.settings, path);
    }
    return entry.settings.get();
}

// After a write: a clean write is the state of the file now; anything else
// is parsed afresh, so a change that did not land is not read back.
void wrote(const QString &path, bool ok)
{
    const auto entry = parsedFiles.find(path);
    if (entry == parsedFiles.end())
        return;
    if (ok && entry->second.settings->status() == QSettings::NoError)
        entry->second.stamp = stampOf(path);
    else
        parsedFiles.erase(entry);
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
    return UserFolders::xdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

void Defaults::setLockWait(std::chrono::milliseconds wait)
{
    lockWait = wait;
}

bool Defaults::contains(const QString &key) const
{
    const QMutexLocker locker(&parsedMutex);
    const QSettings *settings = parsed(m_filePath);
    return settings && settings->contains(key);
}

QStringList Defaults::keys() const
{
    const QMutexLocker locker(&parsedMutex);
    const QSettings *settings = parsed(m_filePath);
    return settings ? settings->allKeys() : QStringList();
}

bool Defaults::isReadable() const
{
    const QMutexLocker locker(&parsedMutex);
    const QSettings *settings = parsed(m_filePath);
    return settings && settings->status() == QSettings::NoError;
}

bool Defaults::savesChanges() const
{
    const QMutexLocker locker(&parsedMutex);
    const QSettings *settings = parsed(m_filePath);
    // A lock that cannot be taken stops every write as surely as the file itself.
    return settings && !isUnreadable(m_filePath)
        && (settings->status() == QSettings::NoError || settings->status() == QSettings::FormatError)
        && settings->isWritable() && lockIsFree(m_filePath);
}

std::optional<QVariant> Defaults::stored(const QString &key) const
{
    const QMutexLocker locker(&parsedMutex);
    const QSettings *settings = parsed(m_filePath);
    if (!settings || !settings->contains(key))
        return std::nullopt;
    return DefaultsCoercion::fileForm(settings->value(key));
}

bool Defaults::store(const QString &key, const std::optional<QVariant> &value)
{
    const QMutexLocker locker(&parsedMutex);
    QSettings *settings = parsed(m_filePath);
    if (!settings || !mayWrite(m_filePath, key))
        return false;
    const std::optional<QByteArray> was = bytesBefore(m_filePath);
    if (value)
        settings->setValue(key, *value);
    else
        settings->remove(key);
    const bool ok = finishWrite(*settings, m_filePath, key) && keptWithinCap(m_filePath, was, key);
    wrote(m_filePath, ok);
    return ok;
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
    const QMutexLocker locker(&parsedMutex);
    const QSettings *from = parsed(source.m_filePath);
    if (!from || from->status() != QSettings::NoError)
        return false;
    const QString what = QStringLiteral("the settings of ") + source.m_domain;
    QSettings *to = parsed(m_filePath);
    if (!to || !mayWrite(m_filePath, what))
        return false;
    if (to == from)
        return true;
    const std::optional<QByteArray> was = bytesBefore(m_filePath);
    for (const QString &key : from->allKeys())
        to->setValue(key, from->value(key));
    const bool ok = finishWrite(*to, m_filePath, what) && keptWithinCap(m_filePath, was, what);
    wrote(m_filePath, ok);
    return ok;
}

bool Defaults::sync()
{
    const QMutexLocker locker(&parsedMutex);
    QSettings *settings = parsed(m_filePath);
    if (!settings)
        return false;
    settings->sync();
    return settings->status() == QSettings::NoError;
}
