#include "ReportScrubber.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace {

// What may stand in a user's or host's name, and in a folder's name.
const QString nameChar = QStringLiteral(R"([\p{L}\p{N}_\-])");
const QString folderChar = QStringLiteral(R"([\p{L}\p{N}_.\-])");

struct Word
{
    QString text;
    QString with;
    QString before; // what may not stand right before it
    QString after;  // nor right after it
};

// A path: not when it goes on in the same folder name ("/home/eva" is not in
// "/home/evanovakova" nor in "/home/eva.old").
Word pathWord(const QString &path)
{
    return {path, QStringLiteral("~"), QStringLiteral("(?<!%1)").arg(folderChar),
            QStringLiteral("(?!%1)").arg(folderChar)};
}

// A user's or host's name, not when it is a folder of the system's (right
// under the root, or under /usr). A dot belongs to a user's name ("eva" is
// not "eva.novakova") unless it ends a sentence; after a host's name it
// starts the domain.
Word nameWord(const QString &name, const QString &with, bool host)
{
    const QString systemFolder = QStringLiteral(R"((?<!^/)(?<![\s"'(=:,;\[]/)(?<!/usr/))");
    const QString before = QStringLiteral("(?<!%1)(?<!%1\\.)").arg(nameChar) + systemFolder;
    const QString after =
        host ? QStringLiteral("(?!%1)").arg(nameChar) : QStringLiteral("(?!%1)(?!\\.%1)").arg(nameChar);
    return {name, with, before, after};
}

} // namespace

ReportScrubber::ReportScrubber(const QString &home, const QString &user, const QString &host)
{
    QList<Word> words;
    if (home.size() > 1) {
        words.append(pathWord(QDir::cleanPath(home)));
        // A home reached through a link runs, and shows, by its real path.
        const QString resolved = QFileInfo(home).canonicalFilePath();
        if (resolved.size() > 1)
            words.append(pathWord(resolved));
    }
    // A one-letter name would scrub half the backtrace.
    if (user.size() > 1)
        words.append(nameWord(user, QStringLiteral("<user>"), false));
    if (host.size() > 1) {
        words.append(nameWord(host, QStringLiteral("<host>"), true));
        const QString label = host.section(u'.', 0, 0);
        if (label.size() > 1 && label.size() < host.size())
            words.append(nameWord(label, QStringLiteral("<host>"), true));
    }
    // The longest first, where two could begin at one place.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word &a, const Word &b) { return a.text.size() > b.text.size(); });
    QStringList alternatives;
    for (const Word &word : std::as_const(words)) {
        m_with.append(word.with);
        alternatives << word.before + u'(' + QRegularExpression::escape(word.text) + u')' + word.after;
    }
    if (!alternatives.isEmpty())
        m_pattern = QRegularExpression(alternatives.join(u'|'), QRegularExpression::CaseInsensitiveOption);
}

std::optional<QString> ReportScrubber::operator()(const QString &text) const
{
    // The pattern stops at the first broken character and would leave the
    // rest as it is.
    if (!text.isValidUtf16())
        return std::nullopt;
    if (m_with.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = m_pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        for (int i = 0; i < m_with.size(); ++i) {
            if (match.hasCaptured(i + 1)) {
                out += m_with[i];
                break;
            }
        }
        from = match.capturedEnd();
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

namespace {

std::optional<QJsonValue> scrubValue(const QJsonValue &value, const ReportScrubber &scrub)
{
    switch (value.type()) {
    case QJsonValue::String:
        if (std::optional<QString> text = scrub(value.toString()))
            return QJsonValue(*text);
        return std::nullopt;
    case QJsonValue::Array: {
        QJsonArray items;
        for (const QJsonValue &item : value.toArray()) {
            std::optional<QJsonValue> scrubbed = scrubValue(item, scrub);
            if (!scrubbed)
                return std::nullopt;
            items.append(*scrubbed);
        }
        return items;
    }
    case QJsonValue::Object:
        if (std::optional<QJsonObject> object = scrub.report(value.toObject()))
            return *object;
        return std::nullopt;
    default:
        return value;
    }
}

} // namespace

std::optional<QJsonObject> ReportScrubber::report(const QJsonObject &report) const
{
    QJsonObject out;
    for (auto it = report.begin(); it != report.end(); ++it) {
        const std::optional<QString> key = (*this)(it.key());
        std::optional<QJsonValue> value = scrubValue(it.value(), *this);
        if (!key || !value)
            return std::nullopt;
        out.insert(*key, *value);
    }
    return out;
}
