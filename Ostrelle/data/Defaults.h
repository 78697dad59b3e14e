#pragma once

#include "DefaultsCoercion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One settings domain: the INI file "<domain>.conf" in the user's XDG config
// folder. Every call sees the file's current state (the file is parsed once
// per change of it, shared by all Defaults of the process), and every write
// is on disk when the call returns, so separate Defaults of one domain (and
// the next process) always agree. Anything but a regular file at the path (a
// FIFO, a device, a folder, a link of another user's), and a file larger
// than settings can be (1 MiB), is refused with one line: the defaults apply
// and nothing is written. A write that would take the file past that size is
// not saved, with one line: the file stays as it was. Nor is anything written
// while the lock beside the file ("<domain>.conf.lock") is anything but a
// regular file; it is never touched then, and reading goes on. Readers are
// strict: absent, or stored in another form, reads as none, and the caller
// applies its fallback.
class Defaults
{
public:
    using TextDictionary = DefaultsCoercion::TextDictionary;

    explicit Defaults(QString domain);

    // The domain of this process (currentDomain()).
    static Defaults standard();
    // The build's application identifier; the executable's name in a bare
    // build, one that runs from inside the build tree.
    static QString currentDomain();
    static bool isBareBuild();
    static QString executableName();
    // $XDG_CONFIG_HOME when set to an absolute path, else ~/.config, byte
    // for byte (UserFolders): Qt's file classes reach it through HeldFolders.
    static QString configHome();

    // How long a write waits for the settings file's lock before it gives up
    // and the change stays in memory; later writes to that file do not wait.
    static void setLockWait(std::chrono::milliseconds wait);

    const QString &domain() const { return m_domain; }
    const QString &filePath() const { return m_filePath; }

    bool contains(const QString &key) const;
    QStringList keys() const;
    // False when the file is there but cannot be read or is malformed; a
    // domain without a file reads as empty and readable.
    bool isReadable() const;
    // Whether a change would be saved: the file is read (a malformed one
    // too, which a write replaces), can be written, and its lock can be
    // taken. False for a refused file or lock.
    bool savesChanges() const;

    std::optional<QString> text(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // A finite double.
    std::optional<double> number(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QStringList> textList(const QString &key) const;
    std::optional<TextDictionary> textDictionary(const QString &key) const;

    // Writers return false when the file could not be written.
    bool setText(const QString &key, const QString &value);
    bool setInteger(const QString &key, qint64 value);
    bool setBoolean(const QString &key, bool value);
    // A value that is not finite removes the key rather than store what no
    // reader accepts.
    bool setNumber(const QString &key, double value);
    bool setData(const QString &key, const QByteArray &value);
    bool setTextList(const QString &key, const QStringList &value);
    bool setTextDictionary(const QString &key, const TextDictionary &value);
    bool remove(const QString &key);

    // Copies every key of `source` with its value as stored, overwriting keys
    // of the same name, in one write; the source is only read. False when the
    // source is unreadable or the write failed.
    bool copyAllFrom(const Defaults &source);

    // Writes are synchronous; this confirms the file is in a good state.
    bool sync();

private:
    // The key's value in file form, or none when the key is absent.
    std::optional<QVariant> stored(const QString &key) const;
    bool store(const QString &key, const std::optional<QVariant> &value);

    QString m_domain;
    QString m_filePath;
};
