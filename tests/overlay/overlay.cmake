# The board at the dock.
velbo_add_test(tst_dockgeometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockgeometry.cpp LIBS velbo_platformfakes velbo_overlay)
velbo_add_test(tst_dockprobe SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockprobe.cpp LIBS velbo_platformfakes velbo_overlay)

# A stand-in panel for the X11 tests.
add_executable(velbo-dockpanel ${CMAKE_CURRENT_LIST_DIR}/dockpanel.cpp)
target_link_libraries(velbo-dockpanel PRIVATE PkgConfig::VELBO_XCB velbo_warnings)

# A private X server (Xvfb) with openbox and the panel, all started by the test.
add_library(velbo_x11testserver STATIC
    ${CMAKE_CURRENT_LIST_DIR}/X11TestServer.h
    ${CMAKE_CURRENT_LIST_DIR}/X11TestServer.cpp)
target_include_directories(velbo_x11testserver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_x11testserver PUBLIC Qt6::Core PRIVATE velbo_warnings)

velbo_add_test(tst_dockprobe_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dockprobe_x11.cpp
    LIBS velbo_overlay velbo_x11testserver LABELS x11)
target_compile_definitions(tst_dockprobe_x11 PRIVATE VELBO_DOCKPANEL_PATH="$<TARGET_FILE:velbo-dockpanel>")
add_dependencies(tst_dockprobe_x11 velbo-dockpanel)
velbo_add_test(tst_desktopchanges_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktopchanges_x11.cpp
    LIBS velbo_overlay velbo_x11testserver PkgConfig::VELBO_XCB LABELS x11)
target_compile_definitions(tst_desktopchanges_x11 PRIVATE VELBO_DOCKPANEL_PATH="$<TARGET_FILE:velbo-dockpanel>")
add_dependencies(tst_desktopchanges_x11 velbo-dockpanel)

include(${CMAKE_CURRENT_LIST_DIR}/speech.cmake)

# The board's placement, window and controller.
velbo_add_test(tst_boardplacement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardplacement.cpp LIBS velbo_overlay)
velbo_add_test(tst_overlaycontroller SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaycontroller.cpp
    LIBS velbo_overlay velbo_platformfakes velbo_fakeclock)
velbo_add_test(tst_overlaywindow_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaywindow_x11.cpp
    LIBS velbo_overlay velbo_fakeclock velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE LABELS x11)
target_compile_definitions(tst_overlaywindow_x11 PRIVATE VELBO_DOCKPANEL_PATH="$<TARGET_FILE:velbo-dockpanel>")
add_dependencies(tst_overlaywindow_x11 velbo-dockpanel)

# Vehicles, controls and effects over the board; X11 tests send input
# through XTEST.
pkg_check_modules(VELBO_XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
include(${CMAKE_CURRENT_LIST_DIR}/scene.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pictures.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pointer.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runplan.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/vehicles.cmake)
