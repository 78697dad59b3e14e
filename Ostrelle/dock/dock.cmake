# The board at the dock: where the panel is, measured on a probe thread.
add_library(velbo_overlay STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DockGeometry.h
    ${CMAKE_CURRENT_LIST_DIR}/DockGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockProbe.h
    ${CMAKE_CURRENT_LIST_DIR}/DockProbe.cpp
)
target_include_directories(velbo_overlay PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_overlay PUBLIC velbo_platform velbo_boardkit velbo_data Qt6::Gui PRIVATE velbo_warnings)
