#pragma once

#include <QByteArray>
#include <QString>

// Small file chores of the suites: what a file holds, and a file written
// where the test wants it.
namespace TestFiles {

// The file's bytes; empty when it cannot be read.
QByteArray read(const QString &path);

// The bytes of a file the tree ships for the tests; the run stops when it is
// missing, as nothing after could mean anything.
QByteArray readFixture(const QString &path);

// Writes the file, making the folders above it first; whether every byte
// was written.
bool write(const QString &path, const QByteArray &bytes);

} // namespace TestFiles
