# The Škoda 15T, the default tram, in both liveries.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda15T.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda15T.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda15TDoor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda15TPaint.h
)
