# The ground every window stands on.
velbo_add_test(tst_windowground SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowground.cpp LIBS velbo_ui
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
