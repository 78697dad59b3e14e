# The small layers that stand in for the desktop services the application
# needs: each an interface, its Linux (X11) implementation and a fake for tests.
# Only this file decides which implementation is built.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-randr)

add_library(velbo_platform STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DesktopInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11DesktopInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11DesktopInfoPrivate.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/XcbReply.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11DesktopInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11DesktopInfoScreens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeDesktopInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeDesktopInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKey.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11GlobalHotKey.h
    ${CMAKE_CURRENT_LIST_DIR}/linux/X11GlobalHotKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeGlobalHotKey.h
)
target_include_directories(velbo_platform PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/linux
    ${CMAKE_CURRENT_LIST_DIR}/fake)
target_link_libraries(velbo_platform PUBLIC Qt6::Gui PRIVATE PkgConfig::VELBO_XCB velbo_warnings)
include(${CMAKE_CURRENT_LIST_DIR}/activity.cmake)
