#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: a small JSON document listing released versions, each
// with its release archive's address, exact size and Ed25519 signature:
//
//   {"versions": [{"version": "1.4.0", "archive": "https://…/velbo-1.4.0.tar.gz",
//                  "size": 1234567, "signature": "<base64, 64 bytes>",
//                  "page": "https://…/download"}]}
namespace UpdateFeed {

struct Release
{
    QString version;
    QUrl archive;
    qint64 size = 0;
    QByteArray signature; // 64 bytes
    QUrl page;            // the release's download page; may be empty

    friend bool operator==(const Release &, const Release &) = default;
};

// An entry that was not taken, and why (in the user's language).
struct Rejected
{
    QString version; // as the feed wrote it
    QString why;
};

struct Parsed
{
    QList<Release> releases;
    QList<Rejected> rejected;
    QString error; // empty when the document was read; in the user's language
};

// No release archive comes near this; a feed announcing more is not ours.
inline constexpr qint64 maxArchiveBytes = qint64(256) << 20;

// Entries that are malformed (missing fields, a version that is not dotted
// numbers, an address that is not https or loopback http, a signature of the
// wrong size, a size not a positive whole number or above maxArchiveBytes)
// are set aside in `rejected`; a document that is not a JSON object with a
// "versions" array is an error.
Parsed parse(const QByteArray &json);

// The rejected entries that may have announced something newer than
// `current`: all but those whose version reads as one and is not newer.
QList<Rejected> unusable(const Parsed &parsed, const QString &current);

// Dotted numeric versions: negative, zero or positive like a - b; missing
// parts count as 0 ("1.2" == "1.2.0").
int compareVersions(const QString &a, const QString &b);

// The newest release strictly newer than `current`.
std::optional<Release> newest(const QList<Release> &releases, const QString &current);

// Dotted numbers only, "1" to "1.2.3.4": the version names a folder.
bool isVersion(const QString &text);

// https anywhere, plain http only to this machine.
bool isAllowed(const QUrl &url);

} // namespace UpdateFeed
