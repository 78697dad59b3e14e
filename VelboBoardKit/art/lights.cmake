# The Christmas light strings: layout, the two trams that carry their own, painting.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trams/ChristmasLights.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/ChristmasLights.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/ChristmasLightsTrams.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/ChristmasLightsPaint.cpp
)
