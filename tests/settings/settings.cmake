# Opening at login: the autostart entry in a temporary config folder.
velbo_add_test(tst_loginitem SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginitem.cpp LIBS velbo_platformfakes velbo_platform_linux velbo_settings)

# The track tiles: where the tram stands, the border, the shared choice.
velbo_add_test(tst_tracktile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tracktile.cpp LIBS velbo_settings)

# The settings form through a recording record, fake login item and launcher.
velbo_add_test(tst_settingsview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsview.cpp LIBS velbo_platformfakes velbo_settings
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)

# Hosting: the delegate's settings window, and the snapshot flag end to end.
velbo_add_test(tst_settingshosting SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingshosting.cpp LIBS velbo_shell
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
velbo_add_test(tst_settingssnapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingssnapshot.cpp LIBS Qt6::Gui
    LABELS slow)
target_compile_definitions(tst_settingssnapshot PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_settingssnapshot velbo)

# The settings, picker and onboarding windows framed by a window manager on a
# small screen with a panel: each stays inside the free area.
velbo_add_test(tst_windowfit_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowfit_x11.cpp
    LIBS velbo_platformfakes velbo_welcome velbo_settings velbo_fakeclock velbo_x11testserver LABELS x11
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
target_include_directories(tst_windowfit_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../picker ${CMAKE_CURRENT_LIST_DIR}/../common ${CMAKE_CURRENT_LIST_DIR}/../welcome)
target_compile_definitions(tst_windowfit_x11 PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
