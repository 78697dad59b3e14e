/*
 * Decodes from the top down: each entry of "groups" goes through Group::decode, and each of its
 * "platforms" through StopSearchResult::decode.
 */
#include "AroundMeResponse.h"

using JsonDecoder::Node;

AroundMeResponse::Group AroundMeResponse::Group::decode(const Node &node)
{
    Group group;
    group.platforms = node.object().required(u"platforms", JsonDecoder::listOf(&StopSearchResult::decode));
    return group;
}

AroundMeResponse AroundMeResponse::decode(const Node &node)
{
    AroundMeResponse response;
    response.groups = node.object().required(u"groups", JsonDecoder::listOf(&Group::decode));
    return response;
}
