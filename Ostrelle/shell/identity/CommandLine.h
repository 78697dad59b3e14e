#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The process's arguments, program path at index 0. Flags match whole
// arguments exactly; only a flag's first occurrence counts, and a flag that
// takes values reads them from the arguments right after that occurrence.
class CommandLine
{
public:
    explicit CommandLine(QStringList arguments);
    static CommandLine fromArgv(int argc, char **argv);

    bool has(const QString &flag) const;
    // The argument after the flag's first occurrence; none when the flag is
    // absent or is the last argument.
    std::optional<QString> valueAfter(const QString &flag) const;
    // Like valueAfter, turned into an absolute path against the current folder.
    std::optional<QString> pathAfter(const QString &flag) const;
    // The n arguments after the flag's first occurrence, or none when fewer follow.
    std::optional<QStringList> valuesAfter(const QString &flag, int n) const;

    const QStringList &arguments() const { return m_arguments; }

private:
    QStringList m_arguments;
};
