# The controller's vehicles, hover controls, dimming and full screen, over fakes.
velbo_add_test(tst_overlayvehicles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayvehicles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayBench.h LIBS velbo_platformfakes velbo_overlay velbo_fakeclock)
velbo_add_test(tst_overlayhover SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayhover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayBench.h LIBS velbo_platformfakes velbo_overlay velbo_fakeclock)
velbo_add_test(tst_boarddimming SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boarddimming.cpp
    LIBS velbo_overlay velbo_fakeclock)

# The same under a real pointer and keyboard on a private X server.
velbo_add_test(tst_overlayinteraction_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayinteraction_x11.cpp
    LIBS velbo_overlay velbo_fakeclock velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE PkgConfig::VELBO_XCB_XTEST
    LABELS x11)

# The board on a desktop with a window manager and a compositor: what the
# pointer and keyboard reach, beside the board, on it and in Velbo's windows.
velbo_add_test(tst_clickthrough_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clickthrough_x11.cpp
    LIBS velbo_overlay velbo_welcome velbo_platform_linux velbo_fakeclock velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE PkgConfig::VELBO_XCB_XTEST
    LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_compile_definitions(tst_clickthrough_x11 PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# This drives the Linux implementation itself.
target_link_libraries(tst_overlayinteraction_x11 PRIVATE velbo_platform_linux)

# The board on Xfce's desktop: the launcher dock that hides intelligently over
# a maximised window, and xfwm4 replaced under a running board.
velbo_add_test(tst_xfcedesktop_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_xfcedesktop_x11.cpp
    LIBS velbo_overlay velbo_platform_linux velbo_fakeclock velbo_x11testserver velbo_privatebus
        PkgConfig::VELBO_XCB_SHAPE PkgConfig::VELBO_XCB_XTEST
    LABELS x11)

# The same where pointer input goes by window rectangles (XWayland): the
# windows the board maps, read back from a private X server.
velbo_add_test(tst_overlaypieces_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaypieces_x11.cpp
    LIBS velbo_overlay velbo_platform_linux velbo_fakeclock velbo_x11testserver PkgConfig::VELBO_XCB_SHAPE
        PkgConfig::VELBO_XCB_XTEST
    LABELS x11)
