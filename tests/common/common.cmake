# Fixtures shared by the suites: the stand-in service, a private D-Bus daemon,
# and a private X server with the desktop's parts and a probe to read it.

# The departures stand-in as a child process.
add_library(velbo_standinprocess STATIC
    ${CMAKE_CURRENT_LIST_DIR}/StandinProcess.h
    ${CMAKE_CURRENT_LIST_DIR}/StandinProcess.cpp)
target_include_directories(velbo_standinprocess PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_standinprocess PUBLIC Qt6::Core Qt6::Test PRIVATE Qt6::Network velbo_warnings)
target_compile_definitions(velbo_standinprocess PRIVATE VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
add_dependencies(velbo_standinprocess velbo-standin)

# A tiny HTTP server on the loopback for the network clients' suites.
add_library(velbo_httpresponder STATIC
    ${CMAKE_CURRENT_LIST_DIR}/HttpResponder.h
    ${CMAKE_CURRENT_LIST_DIR}/HttpResponder.cpp)
target_include_directories(velbo_httpresponder PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_httpresponder PUBLIC Qt6::Network PRIVATE velbo_warnings)

# A D-Bus daemon of the test's own.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
add_library(velbo_privatebus STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PrivateBus.h
    ${CMAKE_CURRENT_LIST_DIR}/PrivateBus.cpp)
target_include_directories(velbo_privatebus PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_privatebus PUBLIC Qt6::Core Qt6::DBus Qt6::Test PRIVATE velbo_warnings)

# A stand-in panel for the X11 tests.
add_executable(velbo-dockpanel ${CMAKE_CURRENT_LIST_DIR}/dockpanel.cpp)
target_link_libraries(velbo-dockpanel PRIVATE PkgConfig::VELBO_XCB velbo_warnings)

# A private X server (Xvfb) with openbox, xcompmgr, trayer and the panel, all
# started by the test, and a client of the test's own to read it and send input.
pkg_check_modules(VELBO_XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
add_library(velbo_x11testserver STATIC
    ${CMAKE_CURRENT_LIST_DIR}/X11TestServer.h
    ${CMAKE_CURRENT_LIST_DIR}/X11TestServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Probe.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Probe.cpp)
target_include_directories(velbo_x11testserver PUBLIC ${CMAKE_CURRENT_LIST_DIR}
    PRIVATE $<TARGET_PROPERTY:velbo_platform_linux,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(velbo_x11testserver PUBLIC Qt6::Core Qt6::Test PkgConfig::VELBO_XCB_SHAPE
    PRIVATE PkgConfig::VELBO_XCB_XTEST velbo_warnings)
target_compile_definitions(velbo_x11testserver PRIVATE VELBO_DOCKPANEL_PATH="$<TARGET_FILE:velbo-dockpanel>")
add_dependencies(velbo_x11testserver velbo-dockpanel)

# A pointer device for the Wayland tests (velbo-wlpointer: wlroots' virtual
# pointer, and KWin's fake input where its protocol is installed), and the
# fixture that runs headless compositors with XWayland around it.
pkg_check_modules(VELBO_WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
if(VELBO_WAYLAND_CLIENT_FOUND)
    add_executable(velbo-wlpointer ${CMAKE_CURRENT_LIST_DIR}/wlpointer.cpp)
    target_link_libraries(velbo-wlpointer PRIVATE PkgConfig::VELBO_WAYLAND_CLIENT velbo_warnings)
    find_program(VELBO_WAYLAND_SCANNER wayland-scanner)
    find_file(VELBO_FAKE_INPUT_XML fake-input.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)
    if(VELBO_WAYLAND_SCANNER AND VELBO_FAKE_INPUT_XML)
        set(protocols ${CMAKE_CURRENT_BINARY_DIR}/wlpointer-protocols)
        add_custom_command(OUTPUT ${protocols}/fake-input-client-protocol.h ${protocols}/fake-input-protocol.c
            COMMAND ${CMAKE_COMMAND} -E make_directory ${protocols}
            COMMAND ${VELBO_WAYLAND_SCANNER} client-header ${VELBO_FAKE_INPUT_XML} ${protocols}/fake-input-client-protocol.h
            COMMAND ${VELBO_WAYLAND_SCANNER} private-code ${VELBO_FAKE_INPUT_XML} ${protocols}/fake-input-protocol.c
            DEPENDS ${VELBO_FAKE_INPUT_XML})
        target_sources(velbo-wlpointer PRIVATE ${protocols}/fake-input-client-protocol.h)
        set_source_files_properties(${protocols}/fake-input-protocol.c PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(velbo-wlpointer PRIVATE ${protocols}/fake-input-protocol.c)
        target_include_directories(velbo-wlpointer PRIVATE ${protocols})
        target_compile_definitions(velbo-wlpointer PRIVATE VELBO_WITH_FAKE_INPUT)
    endif()
    set(VELBO_WLPOINTER_PATH "$<TARGET_FILE:velbo-wlpointer>")
else()
    # The fixture then tells each suite the device is missing.
    set(VELBO_WLPOINTER_PATH "")
endif()
# A native Wayland window that reports the clicks it gets.
add_executable(velbo-clicktarget ${CMAKE_CURRENT_LIST_DIR}/clicktarget.cpp)
target_link_libraries(velbo-clicktarget PRIVATE Qt6::Gui velbo_warnings)
add_library(velbo_waylandsession STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WaylandSession.h
    ${CMAKE_CURRENT_LIST_DIR}/WaylandSession.cpp)
target_include_directories(velbo_waylandsession PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_waylandsession PUBLIC Qt6::Core Qt6::Gui Qt6::Test velbo_privatebus
    PRIVATE PkgConfig::VELBO_XCB velbo_warnings)
target_compile_definitions(velbo_waylandsession PRIVATE VELBO_WLPOINTER_PATH="${VELBO_WLPOINTER_PATH}"
    VELBO_CLICKTARGET_PATH="$<TARGET_FILE:velbo-clicktarget>")
add_dependencies(velbo_waylandsession velbo-clicktarget)
if(TARGET velbo-wlpointer)
    add_dependencies(velbo_waylandsession velbo-wlpointer)
endif()
