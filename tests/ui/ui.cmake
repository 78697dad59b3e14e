# The ground every window stands on.
velbo_add_test(tst_windowground SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowground.cpp LIBS velbo_ui
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)

# Where the keyboard's focus goes and when its ring shows.
velbo_add_test(tst_keyboardfocus SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keyboardfocus.cpp LIBS velbo_ui
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
