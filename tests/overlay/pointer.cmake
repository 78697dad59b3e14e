# The pointer watch and the full-screen board's keys and window level.
velbo_add_test(tst_fullscreenkeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fullscreenkeys.cpp LIBS velbo_overlay)

# Against a private Xvfb (and openbox for the level), started by the test.
velbo_add_test(tst_pointerwatch_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pointerwatch_x11.cpp
    LIBS velbo_overlay velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE PkgConfig::VELBO_XCB_XTEST LABELS x11)

# This drives the Linux implementation itself.
target_link_libraries(tst_pointerwatch_x11 PRIVATE velbo_platform_linux)
