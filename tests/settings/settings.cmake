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
