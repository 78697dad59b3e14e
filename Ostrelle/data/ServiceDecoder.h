#pragma once

#include "AroundMeResponse.h"
#include "DeparturesResponse.h"
#include "JsonDecoder.h"
#include "StopSearchResult.h"

#include <QByteArrayView>
#include <QList>

// The service's answers from body bytes to records: snake-case member
// names, ISO 8601 instants, nothing of a failed answer returned. No network.
namespace ServiceDecoder {

JsonDecoder::Decoded<DeparturesResponse> departures(QByteArrayView body);
JsonDecoder::Decoded<QList<StopSearchResult>> platforms(QByteArrayView body);
JsonDecoder::Decoded<AroundMeResponse> aroundMe(QByteArrayView body);

} // namespace ServiceDecoder
