# The board's own parts: where the panel is, the board's placement, scene,
# pictures, keys and speech.
velbo_add_test(tst_dockgeometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockgeometry.cpp LIBS velbo_platformfakes velbo_dock)
velbo_add_test(tst_dockprobe SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockprobe.cpp LIBS velbo_platformfakes velbo_dock)

velbo_add_test(tst_dockprobe_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockprobe_x11.cpp
    LIBS velbo_dock velbo_x11testserver LABELS x11)
velbo_add_test(tst_desktopchanges_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktopchanges_x11.cpp
    LIBS velbo_dock velbo_x11testserver PkgConfig::VELBO_XCB LABELS x11)
target_compile_definitions(tst_desktopchanges_x11 PRIVATE VELBO_DOCKPANEL_PATH="$<TARGET_FILE:velbo-dockpanel>")
add_dependencies(tst_desktopchanges_x11 velbo-dockpanel)
# The ground on other desktops' own taskbars (icewm, fluxbox; tint2 under i3 and openbox) and on
# Xfce's launcher dock.
velbo_add_test(tst_dockdesktops_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockdesktops_x11.cpp
    LIBS velbo_dock velbo_x11testserver velbo_privatebus PkgConfig::VELBO_XCB LABELS x11)
# The ground on launcher docks drawn far smaller than their window (plank, cairo-dock).
velbo_add_test(tst_launcherdocks_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_launcherdocks_x11.cpp
    LIBS velbo_dock velbo_x11testserver velbo_privatebus PkgConfig::VELBO_XCB LABELS x11)

include(${CMAKE_CURRENT_LIST_DIR}/speech.cmake)

velbo_add_test(tst_boardplacement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardplacement.cpp LIBS velbo_dock)
velbo_add_test(tst_fullscreenkeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fullscreenkeys.cpp LIBS velbo_dock)

include(${CMAKE_CURRENT_LIST_DIR}/scene.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pictures.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runplan.cmake)

# These drive the Linux implementations themselves.
target_link_libraries(tst_desktopchanges_x11 PRIVATE velbo_platform_linux)
target_link_libraries(tst_dockgeometry PRIVATE velbo_platform_linux)
target_link_libraries(tst_dockprobe_x11 PRIVATE velbo_platform_linux)
target_link_libraries(tst_dockdesktops_x11 PRIVATE velbo_platform_linux)
target_link_libraries(tst_launcherdocks_x11 PRIVATE velbo_platform_linux)
