# The location provider over the platform's position source. A library of its
# own, so that velbo_data and whatever links it need no QtPositioning.
add_library(velbo_location STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LocationProvider.h
    ${CMAKE_CURRENT_LIST_DIR}/LocationProvider.cpp
)
target_include_directories(velbo_location PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_location PUBLIC Qt6::Core velbo_platform_position PRIVATE velbo_data velbo_warnings)
