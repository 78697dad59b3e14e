#pragma once

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Takes the home folder, the user name and the host name out of what a
// report says, whatever their letter case. The home goes first, as a path,
// both as given and as resolved (a home reached through a link shows in
// backtraces by its real path); then the user and the host, each only as a
// whole name: "eva" is not taken out of "Evas-Laptop" nor out of
// "evasek-pc". A host goes by its full name and by its first label. A
// folder right under the root or under /usr is the system's, whatever a
// user is called: "/usr/lib" stays for a user "lib".
class ReportScrubber
{
public:
    ReportScrubber(const QString &home, const QString &user, const QString &host);

    // The text scrubbed; none when it cannot be (it is no valid UTF-16), and
    // then it must not be sent at all.
    std::optional<QString> operator()(const QString &text) const;
    // Every text of the report, at every depth, member names included; none
    // when any of them cannot be scrubbed.
    std::optional<QJsonObject> report(const QJsonObject &report) const;

private:
    QList<QString> m_with; // what stands in for the word of each capture group
    QRegularExpression m_pattern;
};
