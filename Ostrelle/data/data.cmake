add_library(velbo_data STATIC)
target_include_directories(velbo_data PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(velbo_data PUBLIC Qt6::Core Qt6::Network PRIVATE velbo_warnings)

include(${CMAKE_CURRENT_LIST_DIR}/appinfo.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/service.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/store.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/location.cmake)
