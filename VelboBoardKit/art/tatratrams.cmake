# The Tatra trams (KT8, T3, T6A5, T2R), the rail-lubricating works tram and
# the parts they draw alike.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraParts.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraKT8.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraKT8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT3.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT6A5.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT6A5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT2R.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/TatraT2R.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/LubricatorTram.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/LubricatorTram.cpp
)
