/*
 * Turns opening at login on and off through a desktop entry in the autostart folder of the
 * configuration home. Questions and changes start from a fresh read() of that entry, with nothing
 * remembered between calls, so an edit made elsewhere counts the next time. What read() finds
 * decides what may be touched: setEnabled() writes where there is no entry, rewrites or removes
 * one that names our program, and leaves links, foreign entries and non-files alone. Failures and
 * refusals come back as text; no value means there is nothing to report.
 */
#include "XdgAutostartEntry.h"

#include "DesktopEntry.h"
#include "ProgramPath.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The exec value goes in as given, so it must already be in the form the Exec key needs; write()
// gets it from DesktopEntry::execValue().
QByteArray XdgAutostartEntry::entryText(const QString &execValue) const
{
    QString text = DesktopEntry::mainGroup + u'\n';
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
    const QByteArray path = SafeFile::encodeName(filePath());
    struct stat st
    {};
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
    // A file that is there but cannot be opened counts as foreign, so it is neither overwritten
    // nor removed. A link that cannot be opened, such as a dangling one, stays a link without a
    // program and so reads as off.
    if (fd < 0)
        return entry.found == Found::link ? entry : Entry{Found::foreign, {}, false, {}};
    QByteArray text;
    // Checked again on the open descriptor: lstat described the link rather than its target, and
    // the path may have changed since. Only the first 64 KiB are looked at, and a failed read
    // leaves the text empty.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(64 * 1024);
        ssize_t got = 0;
        do {
            got = ::read(fd, text.data(), size_t(text.size()));
        } while (got < 0 && errno == EINTR);
        text.resize(got > 0 ? got : 0);
    }
    ::close(fd);

    const std::optional<QByteArray> program = DesktopEntry::programIn(text);
    // Ours means an absolute path with the same file name, in whatever folder. For /opt/new/board,
    // an entry starting /usr/bin/board is ours, while /usr/bin/board-helper or a bare board is
    // not.
    const QByteArray ourName = QFile::encodeName(QFileInfo(QFile::decodeName(m_program)).fileName());
    const bool ours = program && program->startsWith('/') && !ourName.isEmpty()
        && program->mid(program->lastIndexOf('/') + 1) == ourName;
    if (entry.found != Found::link)
        entry.found = ours ? Found::ours : Found::foreign;
    // Filled in for a link too, so isEnabled() can be true for a linked entry.
    if (ours)
        entry.program = *program;
    entry.skipped = DesktopEntry::value(text, QStringLiteral("Hidden")) == QStringLiteral("true")
        || DesktopEntry::value(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false");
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
    const auto exec = DesktopEntry::execValue(m_program);
    if (!exec)
        return QStringLiteral("the program's path cannot be written in an autostart entry");
    const QString folder = QFileInfo(path).path();
    QString reason;
    if (!SafeFile::makeFolder(folder, &reason))
        return QStringLiteral("could not create the folder %1: %2").arg(SafeFile::shown(folder), reason);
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
        // Written even when already on: this brings the path up to date and replaces an entry that
        // was hidden or disabled.
        if (on)
            return write();
        if (::unlink(SafeFile::encodeName(path).constData()) != 0)
            return QStringLiteral("could not remove %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    case Found::foreign:
        // Someone else's entry under this name: it does not start this
        // program, so opening at login is off, and it stays.
        if (on)
            return QStringLiteral("%1 is another program's entry: left as it is").arg(path);
        return std::nullopt;
    case Found::link:
        // A link already in the wanted state is a success; only a change of state is refused.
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
    // A skipped entry is left alone because write() would switch it back on.
    if (entry.found != Found::ours || entry.skipped || entry.program == m_program
        || !ProgramPath::isLeftBehind(entry.program, m_program))
        return std::nullopt;
    return write();
}

std::unique_ptr<LoginItemService> LoginItemService::createNative(const Program &program)
{
    return std::make_unique<XdgAutostartEntry>(program.configHome, program.identifier, program.path, program.name);
}
