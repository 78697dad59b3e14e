/*
 * Stores the language choice in the settings and derives from them the flag that picks Czech or
 * English. setChoice() writes two settings, and isCzech() reads the preferred list once and caches
 * the answer, so a new choice shows only in another process. relaunchInNewLanguage() is therefore
 * called after the choice is stored.
 */
#include "L.h"

#include "DataLog.h"
#include "Settings.h"
#include "Relauncher.h"

#include <QLocale>

namespace L {
namespace {

// Empty means no override. The reference lets overrideForTesting() write what isCzech() reads.
std::optional<bool> &testOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

QString rawValue(Choice choice)
{
    switch (choice) {
    case Choice::english:
        return QStringLiteral("en");
    case Choice::czech:
        return QStringLiteral("cs");
    case Choice::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<Choice> choiceFromRawValue(const QString &raw)
{
    // Compares against rawValue(), so both directions share one table; case matters, and "CS"
    // gives nothing.
    for (const Choice choice : allChoices) {
        if (raw == rawValue(choice))
            return choice;
    }
    return std::nullopt;
}

bool czechFor(const QStringList &preferredLanguages)
{
    // Only the first tag counts: "en-US" before "cs-CZ" is English, and an empty list is English
    // too.
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    return first.startsWith(QLatin1String("cs")) || first.startsWith(QLatin1String("sk"));
}

QStringList preferredLanguages(const Defaults &defaults, const QStringList &systemLanguages)
{
    return Settings::preferredLanguages.value(defaults) + systemLanguages;
}

bool isCzech()
{
    // Checked ahead of the cached flag, so an override can be set and lifted at any time without
    // disturbing it.
    if (testOverride())
        return *testOverride();
    static const bool czech = czechFor(preferredLanguages(Defaults::standard(), QLocale::system().uiLanguages()));
    return czech;
}

Choice choice()
{
    return choice(Defaults::standard());
}

Choice choice(const Defaults &defaults)
{
    // "system" is read like any unknown text; only the two languages count.
    const auto stored = choiceFromRawValue(Settings::language.value(defaults));
    return stored.value_or(Choice::system);
}

void setChoice(Choice choice)
{
    Defaults defaults = Defaults::standard();
    setChoice(choice, defaults);
}

void setChoice(Choice choice, Defaults &defaults)
{
    Settings::language.write(defaults, rawValue(choice));
    // Following the system means having no list of our own, so that the system's languages come
    // first again.
    if (choice == Choice::system)
        Settings::preferredLanguages.remove(defaults);
    else
        Settings::preferredLanguages.write(defaults, {rawValue(choice)});
}

bool relaunchInNewLanguage()
{
    Defaults defaults = Defaults::standard();
    return relaunchInNewLanguage(defaults, Relauncher::system());
}

bool relaunchInNewLanguage(Defaults &defaults, const Relauncher &relauncher)
{
    // The new process reads the settings by itself, so they must be written out before it starts.
    defaults.sync();
    const QString program = Relauncher::program();
    // A missing launch function counts as a failed start.
    if (!relauncher.launch || !relauncher.launch(program, {QStringLiteral("--settings")})) {
        // Quitting now would leave the user with no application at all; the
        // choice is stored and applies from the next start.
        qCWarning(lcLanguage) << "could not start a new instance of" << program << "- keeping this one";
        return false;
    }
    if (relauncher.quit)
        relauncher.quit();
    return true;
}

void overrideForTesting(std::optional<bool> czech)
{
    testOverride() = czech;
}

} // namespace L
