#pragma once

#include "JsonDecoder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One platform of a stop, as stop search, nearby search and the settings
// know it.
struct StopSearchResult
{
    struct Line
    {
        QString name; // the line label
        std::optional<QString> direction;
        std::optional<QString> type; // "metro" is acted on

        static Line decode(const JsonDecoder::Node &node);
        bool operator==(const Line &) const = default;
    };

    struct NextStop
    {
        QString displayName;

        static NextStop decode(const JsonDecoder::Node &node);
        bool operator==(const NextStop &) const = default;
    };

    QString id; // what the departures request takes
    QString displayName;
    std::optional<QString> locality;
    std::optional<QString> platformCode;
    std::optional<QString> platformType; // "metro" is acted on
    std::optional<QList<Line>> lines;
    std::optional<QList<NextStop>> nextStops; // the first names the direction
    std::optional<QString> stationId;
    std::optional<qint64> distanceMeters;
    std::optional<double> lat;
    std::optional<double> lon;

    // The short platform label of the picker's rows and the platform menu.
    std::optional<QString> badge() const;

    // Decodes under the node's name rule: snake case from the service,
    // exact names from the stored form.
    static StopSearchResult decode(const JsonDecoder::Node &node);

    // The stored form: lower-camel member names, absent fields left out.
    QJsonObject storedForm() const;
    static QByteArray storedList(const QList<StopSearchResult> &platforms);
    static JsonDecoder::Decoded<StopSearchResult> fromStoredForm(QByteArrayView json);
    static JsonDecoder::Decoded<QList<StopSearchResult>> fromStoredList(QByteArrayView json);

    bool operator==(const StopSearchResult &) const = default;
};

size_t qHash(const StopSearchResult::Line &line, size_t seed = 0);
size_t qHash(const StopSearchResult::NextStop &stop, size_t seed = 0);
size_t qHash(const StopSearchResult &platform, size_t seed = 0);
