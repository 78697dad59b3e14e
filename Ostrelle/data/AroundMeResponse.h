#pragma once

#include "StopSearchResult.h"

#include <QList>

// The answer of a nearby search: platforms grouped by stop.
struct AroundMeResponse
{
    struct Group
    {
        QList<StopSearchResult> platforms;

        static Group decode(const JsonDecoder::Node &node);
    };

    QList<Group> groups;

    static AroundMeResponse decode(const JsonDecoder::Node &node);
};
