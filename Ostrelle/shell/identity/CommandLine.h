#pragma once

#include <QStringList>

// The process's arguments as text, program path at index 0. Only the entry
// point reads them, once, into LaunchOptions.
namespace CommandLine {

// Each argument as the file system would name it: bytes that are no UTF-8
// are kept (see SafeFile::decodeName), so a path given in them names that
// very file.
QStringList fromArgv(int argc, char **argv);

} // namespace CommandLine
