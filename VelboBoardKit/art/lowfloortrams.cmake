# The low-floor trams of Brno (VarioLF2R, EVO2) and Ostrava (Stadler Nova),
# and the parts they draw alike.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trams/LowFloorTram.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/LowFloorTram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/VarioLF2Brno.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/VarioLF2Brno.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Evo2Brno.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Evo2Brno.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/StadlerNova.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/StadlerNova.cpp
)
