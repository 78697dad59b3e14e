/*
 * Converts argv to text in its own order, with SafeFile::decodeName doing the decoding of each
 * argument.
 */
#include "CommandLine.h"

#include "SafeFile.h"

namespace CommandLine {

QStringList fromArgv(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(SafeFile::decodeName(QByteArray(argv[i])));
    return arguments;
}

} // namespace CommandLine
