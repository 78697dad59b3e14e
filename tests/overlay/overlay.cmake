# The board at the panel: the controller and its window, vehicles, hover
# controls, dimming and full screen.
velbo_add_test(tst_overlaycontroller SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaycontroller.cpp
    LIBS velbo_overlay velbo_platformfakes velbo_fakeclock)
velbo_add_test(tst_overlaywindow_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaywindow_x11.cpp
    LIBS velbo_overlay velbo_fakeclock velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE LABELS x11)

# Vehicles, controls and effects over the board; X11 tests send input
# through XTEST.
include(${CMAKE_CURRENT_LIST_DIR}/vehicles.cmake)

# These drive the Linux implementations themselves.
target_link_libraries(tst_overlaywindow_x11 PRIVATE velbo_platform_linux)

# Velbo's binary on Wayland compositors through XWayland: where real clicks
# beside the board and its vehicles land, and its controls and drag.
velbo_add_test(tst_xwaylandclicks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xwaylandclicks.cpp
    LIBS velbo_waylandsession velbo_standinprocess velbo_x11testserver Qt6::Gui
    LABELS x11 wayland slow)
# Every row waits for a board it may never get (Qt taking its Wayland platform),
# on five desktops started in turn, Plasma's shell the slowest: a limit only
# for a hung run.
set_tests_properties(tst_xwaylandclicks PROPERTIES TIMEOUT 2400)
target_compile_definitions(tst_xwaylandclicks PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_xwaylandclicks velbo velbo-standin)

# Velbo's windows under sway: the onboarding beside tiled windows, and the
# tray menu from waybar's tray.
velbo_add_test(tst_swaywindows SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_swaywindows.cpp
    LIBS velbo_waylandsession velbo_standinprocess velbo_x11testserver Qt6::Gui
    LABELS x11 wayland slow)
set_tests_properties(tst_swaywindows PROPERTIES TIMEOUT 900)
target_compile_definitions(tst_swaywindows PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_swaywindows velbo velbo-standin)
