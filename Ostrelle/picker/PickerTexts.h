#pragma once

#include "StopSearchResult.h"

#include <QString>
#include <QStringList>

// The stop picker's texts: pure, but for the language flag (L::isCzech).
namespace PickerTexts {

// The query without spaces and tabs at either end; line breaks stay.
QString trimmed(const QString &query);
// User-perceived characters (grapheme clusters).
qsizetype characterCount(const QString &text);

// Distinct line names in the order of the platform's lines.
QStringList lineNames(const StopSearchResult &platform);

// "Anděl · Praha": the name, then the locality when there is one (also empty).
QString title(const StopSearchResult &platform);
// The badge, or "•" when the platform has none.
QString badgeText(const StopSearchResult &platform);
// The name, then a space and the badge when there is one.
QString label(const StopSearchResult &platform);
// The row's second line: direction and lines.
QString subtitle(const StopSearchResult &platform);
// The row as a screen reader reads it.
QString spoken(const StopSearchResult &platform, bool chosen);

// "1 platform", "5 nástupišť".
QString countPhrase(qsizetype n);

QString picked(const StopSearchResult &platform);
QString added(const StopSearchResult &platform, qsizetype count);
QString removed(const StopSearchResult &platform);

// The row's accessibility action and the ring's tooltip.
QString rowAction(bool chosen);
QString ringTooltip(bool chosen);

} // namespace PickerTexts
