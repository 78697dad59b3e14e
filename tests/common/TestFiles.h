#pragma once

#include <QByteArray>
#include <QString>

// Small file chores of the suites: what a file holds, a file written where
// the test wants it, and a socket standing at a path.
namespace TestFiles {

// The file's bytes; empty when it cannot be read.
QByteArray read(const QString &path);

// The bytes of a file the tree ships for the tests; the run stops when it is
// missing, as nothing after could mean anything.
QByteArray readFixture(const QString &path);

// Writes the file, making the folders above it first; whether every byte
// was written.
bool write(const QString &path, const QByteArray &bytes);

// A Unix socket bound at a path while it lives; its name stays behind.
class Socket
{
public:
    explicit Socket(const QString &path);
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool isBound() const { return m_bound; }

private:
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace TestFiles
