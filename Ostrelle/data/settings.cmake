target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/L.h
    ${CMAKE_CURRENT_LIST_DIR}/L.cpp
)
