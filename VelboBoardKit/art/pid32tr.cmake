# The Prague livery parts and the Škoda 32Tr trolleybus (the default trolleybus).
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/road/PID.h
    ${CMAKE_CURRENT_LIST_DIR}/road/PID.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/Skoda32Tr.h
    ${CMAKE_CURRENT_LIST_DIR}/road/Skoda32Tr.cpp
)
