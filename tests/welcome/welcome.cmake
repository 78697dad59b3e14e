# The onboarding's styles and resources.
velbo_add_test(tst_welcomestyles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomestyles.cpp LIBS velbo_welcome)
target_compile_definitions(tst_welcomestyles PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The onboarding: rail timing, QR code, looping video, flow and hosting.
velbo_add_test(tst_welcomerail SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomerail.cpp LIBS velbo_welcome velbo_fakeclock)
velbo_add_test(tst_qrcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qrcode.cpp LIBS velbo_welcome)
velbo_add_test(tst_loopdecoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loopdecoder.cpp LIBS velbo_media)
target_compile_definitions(tst_loopdecoder PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
velbo_add_test(tst_welcomeview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomeview.cpp LIBS velbo_platformfakes velbo_welcome velbo_fakeclock
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_include_directories(tst_welcomeview PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../picker)
target_compile_definitions(tst_welcomeview PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
velbo_add_test(tst_welcomelaunch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomelaunch.cpp LIBS velbo_shell)
velbo_add_test(tst_welcomesnapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomesnapshot.cpp LIBS Qt6::Gui LABELS slow)
target_compile_definitions(tst_welcomesnapshot PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_welcomesnapshot velbo)
velbo_add_test(tst_welcomesteps SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomesteps.cpp LIBS velbo_welcome velbo_fakeclock)
target_compile_definitions(tst_welcomesteps PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Every window as a reader sees it: nothing cut, every text readable, headings on one line.
velbo_add_test(tst_windowlegibility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowlegibility.cpp
    LIBS velbo_platformfakes velbo_welcome velbo_settings velbo_relocation velbo_fakeclock
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_include_directories(tst_windowlegibility PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../picker ${CMAKE_CURRENT_LIST_DIR}/../common)
target_compile_definitions(tst_windowlegibility PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The onboarding on a 1024 x 600 screen under a panel, framed by openbox:
# every step inside the free area, its buttons pressed by real clicks.
velbo_add_test(tst_welcomesmallscreen_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomesmallscreen_x11.cpp
    LIBS velbo_platformfakes velbo_welcome velbo_fakeclock velbo_x11testserver LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_include_directories(tst_welcomesmallscreen_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../picker ${CMAKE_CURRENT_LIST_DIR}/../common)
target_compile_definitions(tst_welcomesmallscreen_x11 PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The onboarding under i3, which floats or tiles X windows by sway's rules:
# it floats at its own size beside tiled windows.
velbo_add_test(tst_welcometiling_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcometiling_x11.cpp
    LIBS velbo_platformfakes velbo_welcome velbo_fakeclock velbo_x11testserver LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_include_directories(tst_welcometiling_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../picker ${CMAKE_CURRENT_LIST_DIR}/../common)
target_compile_definitions(tst_welcometiling_x11 PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
