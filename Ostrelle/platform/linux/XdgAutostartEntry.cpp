#include "XdgAutostartEntry.h"

#include "Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <climits>
#include <unistd.h>

namespace {

const QString group = QStringLiteral("[Desktop Entry]");

// Key=value lines of the entry's main group (the only group written).
std::optional<QString> valueOf(const QByteArray &text, const QString &key)
{
    bool inGroup = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == group;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString configHome, QString identifier, QByteArray executable, QString name)
    : m_configHome(std::move(configHome))
    , m_identifier(std::move(identifier))
    , m_executable(std::move(executable))
    , m_name(std::move(name))
{
}

QString XdgAutostartEntry::filePath() const
{
    return m_configHome + QStringLiteral("/autostart/") + m_identifier + QStringLiteral(".desktop");
}

std::optional<QString> XdgAutostartEntry::execValue(const QByteArray &executable)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(executable);
    if (path.isEmpty() || decoder.hasError())
        return std::nullopt;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The value itself is a desktop-file string: its backslashes escaped once more.
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

QByteArray XdgAutostartEntry::entryText(const QString &execValue) const
{
    QString text = group + u'\n';
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + m_name + u'\n';
    text += QStringLiteral("Exec=") + execValue + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool XdgAutostartEntry::isEnabled() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(64 * 1024);
    const auto exec = execValue(m_executable);
    return exec && valueOf(text, QStringLiteral("Exec")) == exec
        && valueOf(text, QStringLiteral("Hidden")) != QStringLiteral("true");
}

std::optional<QString> XdgAutostartEntry::setEnabled(bool on)
{
    const QString path = filePath();
    if (!on) {
        // Someone else's entry under this name is left alone: it does not
        // start this program, so opening at login is off already.
        if (!QFileInfo::exists(path) || !isEnabled())
            return std::nullopt;
        QFile file(path);
        if (!file.remove())
            return QStringLiteral("could not remove %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const auto exec = execValue(m_executable);
    if (!exec)
        return QStringLiteral("the program's path cannot be written in an autostart entry");
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not create the folder %1").arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    file.write(entryText(*exec));
    if (!file.commit())
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

std::unique_ptr<LoginItemService> LoginItemService::createNative()
{
    // The path as the kernel has it, bytes and all: a decoded QString would
    // have replaced invalid UTF-8 already.
    QByteArray executable(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", executable.data(), size_t(executable.size()));
    executable.resize(length > 0 && length < executable.size() ? length : 0);
    return std::make_unique<XdgAutostartEntry>(Defaults::configHome(), Defaults::currentDomain(), executable,
                                               QStringLiteral("Velbo"));
}
