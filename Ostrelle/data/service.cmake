# Service records, the strict decoder and the departures-service client.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Result.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonReader.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceText.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransitMode.h
    ${CMAKE_CURRENT_LIST_DIR}/TransitMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VehicleInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/VehicleInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Departure.h
    ${CMAKE_CURRENT_LIST_DIR}/Departure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeparturesResponse.h
    ${CMAKE_CURRENT_LIST_DIR}/DeparturesResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StopSearchResult.h
    ${CMAKE_CURRENT_LIST_DIR}/StopSearchResult.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AroundMeResponse.h
    ${CMAKE_CURRENT_LIST_DIR}/AroundMeResponse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceRoot.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceRoot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelboAPI.h
    ${CMAKE_CURRENT_LIST_DIR}/VelboAPI.cpp
)
