# The SOR NB 12 and NB 18 buses and the SOR bus parts other buses reuse.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNB12.h
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNB12.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNB12Parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNB18.h
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNB18.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNBBody.h
    ${CMAKE_CURRENT_LIST_DIR}/road/BusSorNBBody.cpp
)
