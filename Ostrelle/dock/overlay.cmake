# The board at the dock: where the panel is (measured on a probe thread), the
# board's window, its scene, pictures and placement, the spoken board for
# screen-reader users, and the controller in overlay/ that keeps it all at the
# dock. The window system and speech are the platform's.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Widgets)

set(VELBO_OVERLAY_DIR ${CMAKE_CURRENT_LIST_DIR}/../overlay)
add_library(velbo_overlay STATIC
    ${CMAKE_CURRENT_LIST_DIR}/OverlayLog.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockGeometry.h
    ${CMAKE_CURRENT_LIST_DIR}/DockGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DockProbe.h
    ${CMAKE_CURRENT_LIST_DIR}/DockProbe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeech.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeech.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeechOutput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayScene.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayPictures.h
    ${CMAKE_CURRENT_LIST_DIR}/OverlayPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafePng.h
    ${CMAKE_CURRENT_LIST_DIR}/SafePng.cpp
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
    ${VELBO_OVERLAY_DIR}/OverlayBoard.h
    ${VELBO_OVERLAY_DIR}/OverlayBoard.cpp
    ${VELBO_OVERLAY_DIR}/DesktopSnapshot.h
    ${VELBO_OVERLAY_DIR}/DesktopSnapshot.cpp
    ${VELBO_OVERLAY_DIR}/SpawnQueue.h
    ${VELBO_OVERLAY_DIR}/SpawnQueue.cpp
    ${VELBO_OVERLAY_DIR}/VehicleRuns.h
    ${VELBO_OVERLAY_DIR}/VehicleRuns.cpp
    ${VELBO_OVERLAY_DIR}/BoardDimming.h
    ${VELBO_OVERLAY_DIR}/BoardDimming.cpp
    ${VELBO_OVERLAY_DIR}/HoverControls.h
    ${VELBO_OVERLAY_DIR}/HoverControls.cpp
    ${VELBO_OVERLAY_DIR}/FullScreenBoard.h
    ${VELBO_OVERLAY_DIR}/FullScreenBoard.cpp
    ${VELBO_OVERLAY_DIR}/TestVehicles.h
    ${VELBO_OVERLAY_DIR}/TestVehicles.cpp
    ${VELBO_OVERLAY_DIR}/OverlayController.h
    ${VELBO_OVERLAY_DIR}/OverlayController.cpp
)
target_include_directories(velbo_overlay PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${VELBO_OVERLAY_DIR})
target_link_libraries(velbo_overlay PUBLIC velbo_platform velbo_boardkit velbo_data Qt6::Gui Qt6::Widgets
    PRIVATE velbo_warnings)
