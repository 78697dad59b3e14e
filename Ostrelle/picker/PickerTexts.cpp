/*
 * Composes the strings that the picker shows, speaks and announces from a StopSearchResult and a
 * few flags or counts. Small private helpers shorten the line list and find the next stop, so that
 * the visible subtitle and the spoken row agree on both. Optional fields decide the shape of a
 * text: a missing one drops its part together with the separator or word that goes with it. No
 * state is kept between calls.
 */
#include "PickerTexts.h"

#include "L.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace PickerTexts {

namespace {

constexpr qsizetype mostLinesShown = 8;
const QString separator = QStringLiteral(" · ");
const QString arrow = QStringLiteral("→ ");

// Narrower than QString::trimmed(), which would also remove line breaks and other white space.
bool isTrimmedAway(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Ten names give the first eight and then "…"; exactly eight give no ellipsis.
QString linePart(const QStringList &names)
{
    QString part = names.mid(0, mostLinesShown).join(QStringLiteral(", "));
    if (names.size() > mostLinesShown)
        part += QStringLiteral("…");
    return part;
}

// An absent list and an empty one count the same: no next stop.
std::optional<QString> firstNextStop(const StopSearchResult &platform)
{
    if (platform.nextStops && !platform.nextStops->isEmpty())
        return platform.nextStops->constFirst().displayName;
    return std::nullopt;
}

} // namespace

// The second loop stops at begin, so a query of blanks alone gives an empty string rather than a
// negative length.
QString trimmed(const QString &query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmedAway(query.at(begin)))
        ++begin;
    while (end > begin && isTrimmedAway(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

// The finder starts at 0 and each step ends one cluster: "ab" stops at 1 and 2, then returns -1,
// giving 2. A letter followed by a combining accent counts once, where size() would say 2.
qsizetype characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The first occurrence of a name keeps its place, so lines that differ only in direction appear
// once. Without line data the list is empty.
QStringList lineNames(const StopSearchResult &platform)
{
    QStringList names;
    if (!platform.lines)
        return names;
    for (const StopSearchResult::Line &line : *platform.lines)
        if (!names.contains(line.name))
            names.append(line.name);
    return names;
}

QString title(const StopSearchResult &platform)
{
    if (platform.locality)
        return platform.displayName + separator + *platform.locality;
    return platform.displayName;
}

QString badgeText(const StopSearchResult &platform)
{
    return platform.badge().value_or(QStringLiteral("•"));
}

QString label(const StopSearchResult &platform)
{
    if (const auto badge = platform.badge())
        return platform.displayName + QLatin1Char(' ') + *badge;
    return platform.displayName;
}

QString subtitle(const StopSearchResult &platform)
{
    const QString lines = linePart(lineNames(platform));
    if (const auto next = firstNextStop(platform))
        return arrow + *next + separator + lines;

    // Without a next stop, the distinct directions stand in for it.
    QStringList directions;
    if (platform.lines) {
        for (const StopSearchResult::Line &line : *platform.lines)
            if (line.direction && !directions.contains(*line.direction))
                directions.append(*line.direction);
    }
    // Sorting makes the two that are kept independent of the order of the lines: "Zličín", "Anděl"
    // and "Motol" give "Anděl, Motol".
    std::sort(directions.begin(), directions.end());
    const QString towards = directions.mid(0, 2).join(QStringLiteral(", "));
    if (towards.isEmpty())
        return lines;
    return arrow + towards + separator + lines;
}

// Parts come in a fixed order, joined by commas: label, locality, next stop, lines, board state.
// Symbols such as the arrow are replaced by words. At most eight lines are read, without the
// ellipsis the subtitle adds.
QString spoken(const StopSearchResult &platform, bool chosen)
{
    QStringList parts{label(platform)};
    if (platform.locality)
        parts.append(*platform.locality);
    if (const auto next = firstNextStop(platform))
        parts.append(L::pick(QStringLiteral("směr "), QStringLiteral("towards ")) + *next);
    const QStringList names = lineNames(platform);
    if (!names.isEmpty()) {
        const QString word = names.size() == 1 ? L::pick(QStringLiteral("linka "), QStringLiteral("line "))
                                               : L::pick(QStringLiteral("linky "), QStringLiteral("lines "));
        parts.append(word + names.mid(0, mostLinesShown).join(QStringLiteral(", ")));
    }
    if (chosen)
        parts.append(L::pick(QStringLiteral("na tabuli"), QStringLiteral("on the board")));
    return parts.join(QStringLiteral(", "));
}

// Czech uses one form for 1 to 4 and another for 0 and from 5 up; English sets only 1 apart.
QString countPhrase(qsizetype n)
{
    QString word;
    if (L::isCzech())
        word = (n >= 1 && n <= 4) ? QStringLiteral("nástupiště") : QStringLiteral("nástupišť");
    else
        word = n == 1 ? QStringLiteral("platform") : QStringLiteral("platforms");
    return QString::number(n) + QLatin1Char(' ') + word;
}

QString picked(const StopSearchResult &platform)
{
    return L::pick(QStringLiteral("Vybráno: "), QStringLiteral("Selected ")) + label(platform);
}

QString added(const StopSearchResult &platform, qsizetype count)
{
    if (L::isCzech())
        return QStringLiteral("Přidáno: ") + label(platform) + QStringLiteral(", celkem ") + QString::number(count);
    return QStringLiteral("Added ") + label(platform) + QStringLiteral(", ") + QString::number(count)
        + QStringLiteral(" platforms");
}

QString removed(const StopSearchResult &platform)
{
    return L::pick(QStringLiteral("Odebráno: "), QStringLiteral("Removed ")) + label(platform);
}

QString rowAction(bool chosen)
{
    return chosen ? L::pick(QStringLiteral("Odebrat z tabule"), QStringLiteral("Remove from board"))
                  : L::pick(QStringLiteral("Přidat na tabuli"), QStringLiteral("Add to board"));
}

QString ringTooltip(bool chosen)
{
    return chosen ? L::pick(QStringLiteral("Odebrat z tabule"), QStringLiteral("Remove from the board"))
                  : L::pick(QStringLiteral("Přidat na tabuli"), QStringLiteral("Add to the board"));
}

} // namespace PickerTexts
