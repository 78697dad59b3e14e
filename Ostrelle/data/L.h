#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Defaults;
struct Relauncher;

// The one language flag of the process: every user-visible text exists in
// Czech and English, and each call site holds both and picks one. A choice
// made in the settings is stored and takes effect in a relaunched instance.
namespace L {

enum class Choice { system, english, czech };

// In the order the settings picker lists them.
inline constexpr std::array<Choice, 3> allChoices{Choice::system, Choice::english, Choice::czech};

// "system", "en", "cs".
QString rawValue(Choice choice);
// Only the three exact raw values make a choice.
std::optional<Choice> choiceFromRawValue(const QString &raw);

// The choice is stored as its raw value in Settings::language, and while a
// language is chosen Settings::preferredLanguages holds ["cs"] or ["en"].

// Czech when the first preferred language starts with "cs" or "sk" (Slovak
// readers get Czech). Decided on first use and fixed for the process.
bool isCzech();

// The rule itself, on an explicit list of preferred language tags.
bool czechFor(const QStringList &preferredLanguages);

// The application's stored list ahead of the system's languages: Linux has no
// per-application list of its own.
QStringList preferredLanguages(const Defaults &defaults, const QStringList &systemLanguages);

// The czech or english text, by isCzech().
inline const QString &pick(const QString &czech, const QString &english)
{
    return isCzech() ? czech : english;
}

// The stored choice; absent or any other text reads as system.
Choice choice();
Choice choice(const Defaults &defaults);

// Stores the choice and the preferred-language list that goes with it. It
// takes effect in the next process.
void setChoice(Choice choice);
void setChoice(Choice choice, Defaults &defaults);

// Starts this executable anew with exactly "--settings", the settings already
// on disk, and quits this instance. When the new instance cannot be started
// this one keeps running (the stored choice stays, for the next start) and
// the result is false.
bool relaunchInNewLanguage();
bool relaunchInNewLanguage(Defaults &defaults, const Relauncher &relauncher);

// Tests fix the flag; std::nullopt returns to the preferred languages.
void overrideForTesting(std::optional<bool> czech);

} // namespace L
