add_library(velbo_data STATIC
    ${CMAKE_CURRENT_LIST_DIR}/L.h
    ${CMAKE_CURRENT_LIST_DIR}/L.cpp
)
target_include_directories(velbo_data PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velbo_data PUBLIC Qt6::Core PRIVATE velbo_warnings)
