#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>

// The three endpoints, from a request's path and query to a status and a JSON body.
// No sockets here: the HTTP side lives in StandinServer.
namespace StandinService {

struct Answer
{
    int status = 200;
    QByteArray body;
};

// `query` holds the request's query with "+" already read as a space.
Answer answer(const QString &path, const QUrlQuery &query, const QDateTime &now, bool christmas);

// Case- and diacritics-insensitive form of a text, for matching searches.
QString folded(const QString &text);

// Great-circle distance in metres.
double distanceMeters(double lat1, double lon1, double lat2, double lon2);

} // namespace StandinService
