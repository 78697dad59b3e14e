#include "XdgAutostartEntry.h"

#include "Defaults.h"
#include "ProgramPath.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

XdgAutostartEntry::XdgAutostartEntry(QString configHome, QString identifier, QByteArray program, QString name)
    : m_configHome(std::move(configHome))
    , m_identifier(std::move(identifier))
    , m_program(std::move(program))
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

std::optional<QByteArray> XdgAutostartEntry::programOf(const QString &execValue)
{
    // The string's own escapes first.
    QString value;
    for (qsizetype i = 0; i < execValue.size(); ++i) {
        if (execValue[i] != u'\\') {
            value += execValue[i];
            continue;
        }
        if (++i >= execValue.size())
            return std::nullopt;
        switch (execValue[i].unicode()) {
        case 's': value += u' '; break;
        case 'n': value += u'\n'; break;
        case 't': value += u'\t'; break;
        case 'r': value += u'\r'; break;
        case '\\': value += u'\\'; break;
        default: return std::nullopt;
        }
    }
    QString argument;
    if (value.startsWith(u'"')) {
        qsizetype i = 1;
        for (; i < value.size() && value[i] != u'"'; ++i) {
            if (value[i] == u'\\') {
                if (++i >= value.size() || !QStringLiteral("\"`$\\").contains(value[i]))
                    return std::nullopt;
            }
            argument += value[i];
        }
        if (i != value.size() - 1) // unterminated, or more after the quote
            return std::nullopt;
    } else {
        for (const QChar c : value) {
            if (c.isSpace() || QStringLiteral("\"\\`$'<>~|&;*?#()").contains(c))
                return std::nullopt;
        }
        argument = value;
    }
    QString path;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // %% is a percent sign; any other field code adds arguments.
        if (argument[i] == u'%' && (++i >= argument.size() || argument[i] != u'%'))
            return std::nullopt;
        path += argument[i];
    }
    if (path.isEmpty())
        return std::nullopt;
    return path.toUtf8();
}

std::optional<QByteArray> XdgAutostartEntry::programIn(const QByteArray &entryText)
{
    const std::optional<QString> exec = valueOf(entryText, QStringLiteral("Exec"));
    return exec ? programOf(*exec) : std::nullopt;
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

XdgAutostartEntry::Entry XdgAutostartEntry::read() const
{
    Entry entry;
    const QByteArray path = QFile::encodeName(filePath());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return entry; // nothing there (or nothing that can be looked at)
    if (S_ISLNK(st.st_mode)) {
        entry.found = Found::link;
    } else if (!S_ISREG(st.st_mode)) {
        entry.found = Found::notAFile;
        entry.what = S_ISDIR(st.st_mode) ? QStringLiteral("a folder")
            : S_ISFIFO(st.st_mode)       ? QStringLiteral("a FIFO")
                                         : QStringLiteral("a device or socket");
        return entry;
    }
    // A link is read through, as the desktop reads it, but never written.
    // Without blocking: a FIFO behind a link is no entry.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return entry.found == Found::link ? entry : Entry{Found::foreign, {}, false, {}};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(64 * 1024);
        ssize_t got = 0;
        do {
            got = ::read(fd, text.data(), size_t(text.size()));
        } while (got < 0 && errno == EINTR);
        text.resize(got > 0 ? got : 0);
    }
    ::close(fd);

    const std::optional<QByteArray> program = programIn(text);
    const QByteArray ourName = QFile::encodeName(QFileInfo(QFile::decodeName(m_program)).fileName());
    const bool ours = program && program->startsWith('/') && !ourName.isEmpty()
        && program->mid(program->lastIndexOf('/') + 1) == ourName;
    if (entry.found != Found::link)
        entry.found = ours ? Found::ours : Found::foreign;
    if (ours)
        entry.program = *program;
    entry.skipped = valueOf(text, QStringLiteral("Hidden")) == QStringLiteral("true")
        || valueOf(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false");
    return entry;
}

bool XdgAutostartEntry::isEnabled() const
{
    const Entry entry = read();
    return !entry.program.isEmpty() && !entry.skipped;
}

std::optional<QString> XdgAutostartEntry::write() const
{
    const QString path = filePath();
    const auto exec = execValue(m_program);
    if (!exec)
        return QStringLiteral("the program's path cannot be written in an autostart entry");
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return QStringLiteral("could not create the folder %1").arg(folder);
    QString reason;
    if (!SafeFile::replace(path, entryText(*exec), &reason))
        return QStringLiteral("could not write %1: %2").arg(path, reason);
    return std::nullopt;
}

std::optional<QString> XdgAutostartEntry::setEnabled(bool on)
{
    const QString path = filePath();
    const Entry entry = read();
    switch (entry.found) {
    case Found::nothing:
        return on ? write() : std::nullopt;
    case Found::ours:
        if (on)
            return write();
        if (QFile file(path); !file.remove())
            return QStringLiteral("could not remove %1: %2").arg(path, file.errorString());
        return std::nullopt;
    case Found::foreign:
        // Someone else's entry under this name: it does not start this
        // program, so opening at login is off, and it stays.
        if (on)
            return QStringLiteral("%1 is another program's entry: left as it is").arg(path);
        return std::nullopt;
    case Found::link:
        if (on == isEnabled())
            return std::nullopt;
        return QStringLiteral("%1 is a link: left as it is").arg(path);
    case Found::notAFile:
        if (on)
            return QStringLiteral("%1 is %2, not a file: left as it is").arg(path, entry.what);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> XdgAutostartEntry::renew()
{
    const Entry entry = read();
    if (entry.found != Found::ours || entry.skipped || entry.program == m_program
        || !ProgramPath::isLeftBehind(entry.program, m_program))
        return std::nullopt;
    return write();
}

std::unique_ptr<LoginItemService> LoginItemService::createNative()
{
    // The path as the kernel has it, bytes and all (a decoded QString would
    // have replaced invalid UTF-8 already), then through "current" where the
    // install has one, so an update does not leave the entry behind.
    return std::make_unique<XdgAutostartEntry>(Defaults::configHome(), Defaults::currentDomain(),
                                               ProgramPath::stable(ProgramPath::running()), QStringLiteral("Velbo"));
}
