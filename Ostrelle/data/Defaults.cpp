#include "Defaults.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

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

bool finish(QSettings &settings, const QString &key)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcSettings) << "could not write" << key << "to" << settings.fileName();
    return false;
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

bool Defaults::contains(const QString &key) const
{
    return QSettings(m_filePath, QSettings::IniFormat).contains(key);
}

QStringList Defaults::keys() const
{
    return QSettings(m_filePath, QSettings::IniFormat).allKeys();
}

bool Defaults::isReadable() const
{
    return QSettings(m_filePath, QSettings::IniFormat).status() == QSettings::NoError;
}

std::optional<QVariant> Defaults::stored(const QString &key) const
{
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (!settings.contains(key))
        return std::nullopt;
    return DefaultsCoercion::fileForm(settings.value(key));
}

bool Defaults::store(const QString &key, const std::optional<QVariant> &value)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    return finish(settings, key);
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
    if (from.status() != QSettings::NoError)
        return false;
    QSettings to(m_filePath, QSettings::IniFormat);
    for (const QString &key : from.allKeys())
        to.setValue(key, from.value(key));
    return finish(to, source.m_domain);
}

bool Defaults::sync()
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
