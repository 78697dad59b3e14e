# The board's window, its placement and the controller that keeps it at the
# dock; the window-system side (click-through, shape, hints) through xcb.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
pkg_check_modules(VELBO_XCB_SHAPE REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-shape xcb-xfixes)

set(VELBO_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform)
set(VELBO_OVERLAY_DIR ${CMAKE_CURRENT_LIST_DIR}/../overlay)
target_sources(velbo_overlay PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.cpp
    ${VELBO_OVERLAY_DIR}/OverlayController.h
    ${VELBO_OVERLAY_DIR}/OverlayController.cpp
    ${VELBO_PLATFORM_DIR}/WindowShaper.h
    ${VELBO_PLATFORM_DIR}/linux/X11WindowShaper.h
    ${VELBO_PLATFORM_DIR}/linux/X11WindowShaper.cpp
    ${VELBO_PLATFORM_DIR}/fake/FakeWindowShaper.h
)
target_include_directories(velbo_overlay PUBLIC ${VELBO_OVERLAY_DIR})
target_link_libraries(velbo_overlay PUBLIC Qt6::Widgets PRIVATE PkgConfig::VELBO_XCB_SHAPE)

