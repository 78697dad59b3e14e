# The board's window, its placement and the controller that keeps it at the
# dock; the window-system side (click-through, shape, hints) through xcb.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
pkg_check_modules(VELBO_XCB_SHAPE REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-shape xcb-xfixes xcb-xinput)

set(VELBO_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform)
set(VELBO_OVERLAY_DIR ${CMAKE_CURRENT_LIST_DIR}/../overlay)
target_sources(velbo_overlay PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayScene.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayPictures.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VehicleGreying.h
    ${CMAKE_CURRENT_LIST_DIR}/VehicleGreying.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlintEmitter.h
    ${CMAKE_CURRENT_LIST_DIR}/GlintEmitter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FullScreenKeys.h
    ${CMAKE_CURRENT_LIST_DIR}/FullScreenKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunPlan.h
    ${CMAKE_CURRENT_LIST_DIR}/RunPlan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HoverLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/HoverLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShadowPicture.h
    ${CMAKE_CURRENT_LIST_DIR}/ShadowPicture.cpp
    ${VELBO_OVERLAY_DIR}/TramRun.h
    ${VELBO_OVERLAY_DIR}/OverlayControllerPrivate.h
    ${VELBO_OVERLAY_DIR}/OverlayControllerRuns.cpp
    ${VELBO_OVERLAY_DIR}/OverlayControllerHover.cpp
    ${VELBO_OVERLAY_DIR}/OverlayControllerTest.cpp
    ${VELBO_OVERLAY_DIR}/OverlayController.h
    ${VELBO_OVERLAY_DIR}/OverlayController.cpp
    ${VELBO_PLATFORM_DIR}/WindowShaper.h
    ${VELBO_PLATFORM_DIR}/linux/X11WindowShaper.h
    ${VELBO_PLATFORM_DIR}/linux/X11WindowShaper.cpp
    ${VELBO_PLATFORM_DIR}/fake/FakeWindowShaper.h
    ${VELBO_PLATFORM_DIR}/PointerWatch.h
    ${VELBO_PLATFORM_DIR}/linux/X11PointerWatch.h
    ${VELBO_PLATFORM_DIR}/linux/X11PointerWatch.cpp
    ${VELBO_PLATFORM_DIR}/fake/FakePointerWatch.h
    ${VELBO_PLATFORM_DIR}/fake/FakePointerWatch.cpp
)
target_include_directories(velbo_overlay PUBLIC ${VELBO_OVERLAY_DIR})
target_link_libraries(velbo_overlay PUBLIC Qt6::Widgets PRIVATE PkgConfig::VELBO_XCB_SHAPE)

