#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The one language flag of the process: every user-visible text exists in
// Czech and English, and each call site holds both and picks one.
namespace L {

// Czech when the first preferred language starts with "cs" or "sk" (Slovak
// readers get Czech). Decided on first use and fixed for the process.
bool isCzech();

// The rule itself, on an explicit list of preferred language tags.
bool czechFor(const QStringList &preferredLanguages);

// The czech or english text, by isCzech().
inline const QString &pick(const QString &czech, const QString &english)
{
    return isCzech() ? czech : english;
}

// Tests fix the flag; std::nullopt returns to the system's languages.
void overrideForTesting(std::optional<bool> czech);

} // namespace L
