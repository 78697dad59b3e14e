velbo_add_test(tst_commandline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commandline.cpp LIBS velbo_shell)
target_compile_definitions(tst_commandline PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_commandline velbo)
velbo_add_test(tst_boardtesttool SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardtesttool.cpp LIBS Qt6::Gui)
target_compile_definitions(tst_boardtesttool PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_boardtesttool velbo)
# Its tool runs are waited for as long as they work, which on a loaded machine
# can be minutes each: the limits here only end one that runs away.
velbo_add_test(tst_artexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_artexport.cpp LIBS velbo_boardkit
    LABELS slow ENVIRONMENT QTEST_FUNCTION_TIMEOUT=1800000)
target_compile_definitions(tst_artexport PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
set_tests_properties(tst_artexport PROPERTIES TIMEOUT 1800)
add_dependencies(tst_artexport velbo)

# The data tools, and one real dump against the stand-in service.
velbo_add_test(tst_datatools SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datatools.cpp
    LIBS velbo_shell velbo_fakeclock velbo_standinprocess velbo_httpresponder)
target_compile_definitions(tst_datatools PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_datatools velbo)

# The demo on a private X server with a compositor: the test tram photographed
# at the board.
velbo_add_test(tst_demosnapshot_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_demosnapshot_x11.cpp
    LIBS velbo_boardkit velbo_x11testserver velbo_standinprocess LABELS x11 slow)
target_compile_definitions(tst_demosnapshot_x11 PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_demosnapshot_x11 velbo)

# The link pictures: the tram's timetable, the mark and the video's frames in
# process; both tools run as a user runs them, their files read back.
velbo_add_test(tst_linkvideo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linkvideo.cpp
    LIBS velbo_shell velbo_videoprobe)
velbo_add_test(tst_linktools SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linktools.cpp
    LIBS velbo_shell velbo_videoprobe LABELS slow)
# A module of another interface version, for the tools' report of it.
add_library(velbo_stalemedia MODULE ${CMAKE_CURRENT_LIST_DIR}/StaleMediaModule.cpp)
target_include_directories(velbo_stalemedia PRIVATE ${PROJECT_SOURCE_DIR}/Ostrelle/media)
target_link_libraries(velbo_stalemedia PRIVATE Qt6::Gui velbo_warnings)
target_compile_definitions(tst_linktools PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>"
    VELBO_MEDIA_MODULE="$<TARGET_FILE:velbo_libav>" VELBO_STALE_MEDIA_MODULE="$<TARGET_FILE:velbo_stalemedia>")
add_dependencies(tst_linktools velbo velbo_stalemedia)
# Shell test support: a private D-Bus daemon, and the stand-in service with
# the environment that points Velbo at it.
add_library(velbo_shelltestsupport INTERFACE)
target_link_libraries(velbo_shelltestsupport INTERFACE velbo_privatebus velbo_standinprocess)

# One instance over the session bus: the service in process, and real launches.
velbo_add_test(tst_singleinstance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_singleinstance.cpp
    LIBS velbo_shell velbo_shelltestsupport)
target_compile_definitions(tst_singleinstance PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_singleinstance velbo velbo-standin)

# Activity gating through the fake observer, and the D-Bus observer against
# a fake logind and screen saver on a private bus.
velbo_add_test(tst_activitygate SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_activitygate.cpp
    LIBS velbo_platformfakes velbo_shell velbo_shelltestsupport velbo_fakeclock)

# The tray menu's rows, time texts, stale refresh and screen-reader rows; the
# process runs far from the stops' zone, so a clock in the wrong zone shows.
velbo_add_test(tst_statusmenu SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_statusmenu.cpp
    LIBS velbo_shell velbo_fakeclock velbo_platformfakes ENVIRONMENT TZ=Pacific/Kiritimati)

# The scripted test modes and the status-item line, end to end against the
# stand-in (the polling test alone runs a minute).
velbo_add_test(tst_shellmodes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shellmodes.cpp
    LIBS velbo_shelltestsupport LABELS slow)
target_compile_definitions(tst_shellmodes PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_shellmodes velbo velbo-standin)

# The delegate's start-up order, reopen and activity through fakes, and the
# application-wide keys.
velbo_add_test(tst_appdelegate SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_appdelegate.cpp
    LIBS velbo_platformfakes velbo_shell velbo_fakeclock velbo_privatebus)

# The tray item docked in a real tray host on a private X server; no session
# bus, where a desktop's StatusNotifier watcher would take the item instead.
velbo_add_test(tst_tray_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tray_x11.cpp
    LIBS velbo_platformfakes velbo_shell velbo_fakeclock velbo_x11testserver LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_compile_definitions(tst_tray_x11 PRIVATE VELBO_SCREENSHOT_PATH="$<TARGET_FILE:velbo-screenshot>")
add_dependencies(tst_tray_x11 velbo-screenshot)

# The tray item over StatusNotifier, its menu read and clicked over D-Bus by a
# stand-in panel on a private session bus.
velbo_add_test(tst_traystatusnotifier_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_traystatusnotifier_x11.cpp
    LIBS velbo_platformfakes velbo_shell velbo_fakeclock velbo_x11testserver velbo_privatebus LABELS x11)

# Titles, the window icon and platform words of every window and dialog, on a
# private X server.
velbo_add_test(tst_windowidentity_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowidentity_x11.cpp
    LIBS velbo_platformfakes velbo_shell velbo_fakeclock velbo_x11testserver LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_compile_definitions(tst_windowidentity_x11 PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Installation into temporary prefixes, checked by the desktops' validators.
velbo_add_test(tst_install SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_install.cpp LIBS velbo_shelltestsupport Qt6::Gui)
target_compile_definitions(tst_install PRIVATE VELBO_CMAKE="${CMAKE_COMMAND}")
add_dependencies(tst_install velbo velbo-standin)

# What each launch form leaves in an empty home, a packaged copy run as a user
# runs it: the first start's decisions, none by tool runs or on settings that
# keep nothing, and the first start's language.
velbo_add_test(tst_firstrun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_firstrun.cpp LIBS velbo_standinprocess LABELS slow)
target_compile_definitions(tst_firstrun PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_firstrun velbo velbo-standin)

# The shell's stand-ins for desktop services.
include(${CMAKE_CURRENT_LIST_DIR}/services.cmake)

# Every tool's output file and the settings file against each kind of thing
# at their paths (a file, our link, another user's link, a device, FIFOs, a
# folder, a read-only folder), the executable run as a user runs it. Its rows
# run as processes of their own, four at once: CTest counts four cores for it.
set(velbo_outputfiles_jobs 4)
velbo_add_test(tst_outputfiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outputfiles.cpp LIBS Qt6::Core LABELS slow
    ENVIRONMENT VELBO_ROW_JOBS=${velbo_outputfiles_jobs})
target_compile_definitions(tst_outputfiles PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
set_tests_properties(tst_outputfiles PROPERTIES TIMEOUT 900 PROCESSORS ${velbo_outputfiles_jobs})
add_dependencies(tst_outputfiles velbo)

# This drives the Linux implementation itself.
target_link_libraries(tst_activitygate PRIVATE velbo_platform_linux)

# Every launch form against a running instance on a private X server and bus:
# handed over with its startup id, and the wait for an instance that quits.
velbo_add_test(tst_launchforms_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_launchforms_x11.cpp
    LIBS velbo_shelltestsupport velbo_x11testserver velbo_data Qt6::DBus LABELS x11)
target_compile_definitions(tst_launchforms_x11 PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_launchforms_x11 velbo velbo-standin)

# Each area's log level by default and when the logging rules ask for more.
velbo_add_test(tst_logging SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_logging.cpp LIBS velbo_shell velbo_platform_linux)
