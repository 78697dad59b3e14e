#include "CommandLine.h"

#include <QDir>

#include <utility>

CommandLine::CommandLine(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

CommandLine CommandLine::fromArgv(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return CommandLine(std::move(arguments));
}

bool CommandLine::has(const QString &flag) const
{
    // Index 0 is the program path, never a flag.
    return m_arguments.indexOf(flag, 1) > 0;
}

std::optional<QStringList> CommandLine::valuesAfter(const QString &flag, int n) const
{
    const qsizetype index = m_arguments.indexOf(flag, 1);
    if (index <= 0 || index + n >= m_arguments.size())
        return std::nullopt;
    return m_arguments.mid(index + 1, n);
}

std::optional<QString> CommandLine::valueAfter(const QString &flag) const
{
    if (const auto values = valuesAfter(flag, 1))
        return values->first();
    return std::nullopt;
}

std::optional<QString> CommandLine::pathAfter(const QString &flag) const
{
    if (const auto value = valueAfter(flag))
        return QDir::current().absoluteFilePath(*value);
    return std::nullopt;
}
