# The small layers that stand in for the desktop services the application
# needs: each an interface, its Linux (X11, D-Bus) implementation, reached
# through the interface's createNative(), and a fake for tests. Only this file
# decides which implementation is built.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui DBus Positioning)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-randr)
pkg_check_modules(VELBO_XCB_SHAPE REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-shape xcb-xfixes xcb-xinput)
pkg_check_modules(VELBO_ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)

set(VELBO_PLATFORM_IMPL ${CMAKE_CURRENT_LIST_DIR}/linux)

# The platform layer's logging categories, for both libraries below.
add_library(velbo_platformlog STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PlatformLog.h
    ${CMAKE_CURRENT_LIST_DIR}/PlatformLog.cpp
)
target_include_directories(velbo_platformlog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_platformlog PUBLIC Qt6::Core PRIVATE velbo_warnings)

add_library(velbo_platform STATIC
    # Screens, work areas and the panel.
    ${CMAKE_CURRENT_LIST_DIR}/DesktopInfo.h
    ${VELBO_PLATFORM_IMPL}/X11DesktopInfo.h
    ${VELBO_PLATFORM_IMPL}/X11DesktopInfoPrivate.h
    ${VELBO_PLATFORM_IMPL}/XcbReply.h
    ${VELBO_PLATFORM_IMPL}/X11Connection.h
    ${VELBO_PLATFORM_IMPL}/X11Connection.cpp
    ${VELBO_PLATFORM_IMPL}/X11DesktopInfo.cpp
    ${VELBO_PLATFORM_IMPL}/X11DesktopInfoScreens.cpp
    ${VELBO_PLATFORM_IMPL}/X11DesktopInfoWatch.cpp
    # The read-aloud hot key.
    ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKey.h
    ${VELBO_PLATFORM_IMPL}/X11GlobalHotKey.h
    ${VELBO_PLATFORM_IMPL}/X11GlobalHotKey.cpp
    # The user's presence: blanked displays, lock, session, wake.
    ${CMAKE_CURRENT_LIST_DIR}/ActivityObserver.h
    ${VELBO_PLATFORM_IMPL}/DBusActivityObserver.h
    ${VELBO_PLATFORM_IMPL}/DBusActivityObserver.cpp
    # The overlay window's click-through, shape and hints, and the pointer.
    ${CMAKE_CURRENT_LIST_DIR}/WindowShaper.h
    ${VELBO_PLATFORM_IMPL}/X11WindowShaper.h
    ${VELBO_PLATFORM_IMPL}/X11WindowShaper.cpp
    ${VELBO_PLATFORM_IMPL}/X11StackKeeper.h
    ${VELBO_PLATFORM_IMPL}/X11StackKeeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PointerWatch.h
    ${VELBO_PLATFORM_IMPL}/X11PointerWatch.h
    ${VELBO_PLATFORM_IMPL}/X11PointerWatch.cpp
    # Speech and the screen reader's status.
    ${CMAKE_CURRENT_LIST_DIR}/SpeechSynthesizer.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenReaderStatus.h
    ${VELBO_PLATFORM_IMPL}/EspeakSynthesizer.h
    ${VELBO_PLATFORM_IMPL}/EspeakSynthesizer.cpp
    ${VELBO_PLATFORM_IMPL}/EspeakLibrary.h
    ${VELBO_PLATFORM_IMPL}/EspeakLibrary.cpp
    ${VELBO_PLATFORM_IMPL}/AtspiScreenReaderStatus.h
    ${VELBO_PLATFORM_IMPL}/AtspiScreenReaderStatus.cpp
    # A launch handed over to the running instance, completed.
    ${CMAKE_CURRENT_LIST_DIR}/LaunchFeedback.h
    ${VELBO_PLATFORM_IMPL}/X11LaunchFeedback.cpp
    # The login item.
    ${CMAKE_CURRENT_LIST_DIR}/LoginItemService.h
    ${VELBO_PLATFORM_IMPL}/XdgAutostartEntry.h
    ${VELBO_PLATFORM_IMPL}/XdgAutostartEntry.cpp
)
target_include_directories(velbo_platform PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${VELBO_PLATFORM_IMPL})
# The autostart entry names the settings domain (Defaults).
target_link_libraries(velbo_platform PUBLIC Qt6::Gui Qt6::DBus
    PRIVATE velbo_data velbo_platformlog PkgConfig::VELBO_XCB PkgConfig::VELBO_XCB_SHAPE velbo_warnings)
# espeak-ng's headers only: the library is loaded when speech starts.
target_include_directories(velbo_platform PRIVATE
    $<TARGET_PROPERTY:PkgConfig::VELBO_ESPEAK,INTERFACE_INCLUDE_DIRECTORIES>)

# The position source, apart so that only what locates the user needs QtPositioning.
add_library(velbo_platform_position STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PositionSource.h
    ${VELBO_PLATFORM_IMPL}/QtPositionSource.h
    ${VELBO_PLATFORM_IMPL}/QtPositionSource.cpp
)
target_include_directories(velbo_platform_position PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${VELBO_PLATFORM_IMPL})
target_link_libraries(velbo_platform_position PUBLIC Qt6::Core Qt6::Positioning PRIVATE velbo_platformlog velbo_warnings)

# The fakes that tests (and benchmarks) drive in place of the desktop; no
# production library links them.
add_library(velbo_platformfakes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeDesktopInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeDesktopInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeGlobalHotKey.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeActivityObserver.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeWindowShaper.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakePointerWatch.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakePointerWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeSpeechSynthesizer.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeScreenReaderStatus.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakeLoginItemService.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakePositionSource.h
    ${CMAKE_CURRENT_LIST_DIR}/fake/FakePositionSource.cpp
)
target_include_directories(velbo_platformfakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}/fake)
target_link_libraries(velbo_platformfakes PUBLIC velbo_platform velbo_platform_position PRIVATE velbo_warnings)
