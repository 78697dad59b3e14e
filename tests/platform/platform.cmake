# The Linux implementations themselves, each against what it talks to.

# espeak-ng synthesizing to buffers, speech through it, and the AT-SPI status
# on a private D-Bus.
velbo_add_test(tst_boardspeech_platform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardspeech_platform.cpp
    LIBS velbo_platformfakes velbo_dock velbo_fakeclock velbo_privatebus velbo_platform_linux)

# The pointer watch and the full-screen window level against a private Xvfb
# (and openbox for the level), started by the test.
velbo_add_test(tst_pointerwatch_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pointerwatch_x11.cpp
    LIBS velbo_dock velbo_platform_linux velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE PkgConfig::VELBO_XCB_XTEST
    LABELS x11)

# The board's window kept at its level while other programs restack theirs.
velbo_add_test(tst_stackkeeper_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stackkeeper_x11.cpp
    LIBS velbo_fakeclock velbo_x11testserver velbo_platform_linux LABELS x11)

# The desktop portal's colour scheme against stand-in portals on a private bus.
velbo_add_test(tst_portalcolorscheme SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_portalcolorscheme.cpp
    LIBS velbo_platform_linux velbo_privatebus)
