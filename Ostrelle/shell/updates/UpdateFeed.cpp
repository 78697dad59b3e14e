/*
 * Turns the feed's JSON into releases that can be offered, and picks the one to offer. parse()
 * puts each entry of the "versions" array through release(), which yields a checked Release or a
 * reason for rejecting it. Its result then feeds newest(), which looks for an update among the
 * good entries, and unusable(), which picks the rejected ones worth reporting. Both rank by
 * compareVersions(), which relies on isVersion() having vetted the text. The functions keep no
 * state between calls.
 */
#include "UpdateFeed.h"

#include "L.h"
#include "ServiceRoot.h"
#include "UpdateTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace UpdateFeed {
namespace {

constexpr int signatureBytes = 64;

// `why` must come in empty: its being empty after the checks is what marks the entry as good. The
// first failed check sets the reason. A value that is no object reads as an empty one and fails at
// the version.
std::optional<Release> release(const QJsonValue &value, QString *why)
{
    const QJsonObject o = value.toObject();
    Release r;
    r.version = o.value(QLatin1String("version")).toString();
    r.archive = QUrl(o.value(QLatin1String("archive")).toString(), QUrl::StrictMode);
    // A missing or non-numeric size becomes -1, which the check for a positive number turns down.
    const double size = o.value(QLatin1String("size")).toDouble(-1);
    // Strict decoding: a stray character fails the signature instead of being skipped.
    const auto signature = QByteArray::fromBase64Encoding(o.value(QLatin1String("signature")).toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    const QString page = o.value(QLatin1String("page")).toString();
    if (!isVersion(r.version))
        *why = L::pick(QStringLiteral("verze není jedno až čtyři nejvýš devítimístná čísla oddělená tečkami"),
                       QStringLiteral("the version is not one to four dotted numbers of at most nine digits"));
    else if (!isAllowed(r.archive))
        *why = L::pick(QStringLiteral("adresa archivu není https ani http na tento počítač"),
                       QStringLiteral("the archive's address is neither https nor http to this machine"));
    else if (!(size > 0) || size != std::floor(size))
        *why = L::pick(QStringLiteral("velikost archivu není kladné celé číslo"),
                       QStringLiteral("the archive's size is not a positive whole number"));
    else if (size > double(maxArchiveBytes))
        *why = UpdateTexts::tooLarge(size);
    else if (!signature || signature.decoded.size() != signatureBytes)
        *why = L::pick(QStringLiteral("podpis není 64 bajtů v base64"),
                       QStringLiteral("the signature is not 64 bytes of base64"));
    if (!why->isEmpty())
        return std::nullopt;
    // Converted only now, as a double beyond the range of qint64 has no defined conversion; 1e30
    // has already been turned down as too large, 1.5 as not whole.
    r.size = qint64(size);
    r.signature = signature.decoded;
    // The page is optional: a bad address leaves it unset and the release still counts. Unlike the
    // archive, it may be plain http on any host.
    if (!page.isEmpty()) {
        const QUrl url(page, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            r.page = url;
    }
    return r;
}

} // namespace

bool isVersion(const QString &text)
{
    // Anchored on the whole text: "$" alone would let a trailing newline through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}")));
    return pattern.match(text).hasMatch();
}

bool isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https")
        || (url.scheme() == QLatin1String("http") && ServiceRoot::isLoopback(url));
}

// `error` is set only when the feed as a whole can't be read. One bad entry costs just itself, and
// an empty array gives two empty lists without an error.
Parsed parse(const QByteArray &json)
{
    Parsed parsed;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        parsed.error = L::pick(QStringLiteral("zdroj aktualizací není objekt JSON"),
                               QStringLiteral("the feed is not a JSON object"));
        return parsed;
    }
    const QJsonValue versions = document.object().value(QLatin1String("versions"));
    if (!versions.isArray()) {
        parsed.error = L::pick(QStringLiteral("zdroj aktualizací neuvádí žádné verze"),
                               QStringLiteral("the feed lists no versions"));
        return parsed;
    }
    for (const QJsonValue &value : versions.toArray()) {
        // Fresh for each entry, or one rejection would carry over to all that follow.
        QString why;
        if (auto r = release(value, &why))
            parsed.releases.append(*r);
        else
            parsed.rejected.append({value.toObject().value(QLatin1String("version")).toString(), why});
    }
    return parsed;
}

// Keeps rejected entries that might have been an update. With 2.0 running, a rejected 1.9 is
// dropped and 2.1 kept; so is "abc", since it can't be ranked.
QList<Rejected> unusable(const Parsed &parsed, const QString &current)
{
    QList<Rejected> result;
    for (const Rejected &r : parsed.rejected) {
        if (!isVersion(r.version) || compareVersions(r.version, current) > 0)
            result.append(r);
    }
    return result;
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList x = a.split(u'.'), y = b.split(u'.');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qlonglong p = i < x.size() ? x.at(i).toLongLong() : 0;
        const qlonglong q = i < y.size() ? y.at(i).toLongLong() : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

// None when nothing is newer than `current`. Of equal versions the first listed wins, as only a
// strictly higher one replaces it.
std::optional<Release> newest(const QList<Release> &releases, const QString &current)
{
    std::optional<Release> best;
    for (const Release &r : releases) {
        if (compareVersions(r.version, current) > 0 && (!best || compareVersions(r.version, best->version) > 0))
            best = r;
    }
    return best;
}

} // namespace UpdateFeed
