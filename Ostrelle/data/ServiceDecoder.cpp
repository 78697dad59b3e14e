/*
 * Passes each body to JsonDecoder::decode with the snake-case name rule and the record's own
 * decode function, so what a record requires is settled in that record, not here.
 */
#include "ServiceDecoder.h"

namespace ServiceDecoder {

using JsonDecoder::Names;

JsonDecoder::Decoded<DeparturesResponse> departures(QByteArrayView body)
{
    return JsonDecoder::decode(body, Names::snakeCase, &DeparturesResponse::decode);
}

JsonDecoder::Decoded<QList<StopSearchResult>> platforms(QByteArrayView body)
{
    return JsonDecoder::decode(body, Names::snakeCase, JsonDecoder::listOf(&StopSearchResult::decode));
}

JsonDecoder::Decoded<AroundMeResponse> aroundMe(QByteArrayView body)
{
    return JsonDecoder::decode(body, Names::snakeCase, &AroundMeResponse::decode);
}

} // namespace ServiceDecoder
