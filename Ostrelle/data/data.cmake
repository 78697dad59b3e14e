# The departure data: settings, service records and client, the store.
add_library(velbo_data STATIC)
target_include_directories(velbo_data PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated)
# The store builds the board's content record; nothing here draws.
target_link_libraries(velbo_data PUBLIC Qt6::Core Qt6::Network velbo_boardcontent PRIVATE velbo_warnings)

include(${CMAKE_CURRENT_LIST_DIR}/appinfo.cmake)

# The settings layer, the language choice, the settings migration and the
# install identifier.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DataLog.h
    ${CMAKE_CURRENT_LIST_DIR}/DataLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Defaults.h
    ${CMAKE_CURRENT_LIST_DIR}/Settings.h
    ${CMAKE_CURRENT_LIST_DIR}/Defaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsCoercion.h
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsCoercion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/L.h
    ${CMAKE_CURRENT_LIST_DIR}/L.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Relauncher.h
    ${CMAKE_CURRENT_LIST_DIR}/Relauncher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMigration.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMigration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstallID.h
    ${CMAKE_CURRENT_LIST_DIR}/InstallID.cpp
)

# Service records, the strict decoder and the departures-service client.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Result.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonReader.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/JsonDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceText.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeFile.h
    ${CMAKE_CURRENT_LIST_DIR}/SafeFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileLog.h
    ${CMAKE_CURRENT_LIST_DIR}/FileLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramPath.h
    ${CMAKE_CURRENT_LIST_DIR}/ProgramPath.cpp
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

# The departure store (selection, history, persistence, polling, board
# content), the clock and timer seam, and the network-path monitor.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStore.h
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreSiblings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStorePolling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreBoard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreFormatters.h
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreFormatters.cpp
)

include(${CMAKE_CURRENT_LIST_DIR}/location.cmake)
