# The windows' ground and the stop picker.
velbo_add_test(tst_windowground SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowground.cpp LIBS velbo_ui
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
velbo_add_test(tst_stoppickermodel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stoppickermodel.cpp ${CMAKE_CURRENT_LIST_DIR}/PickerFixture.h
    LIBS velbo_ui velbo_fakeclock)
velbo_add_test(tst_stoppickerview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stoppickerview.cpp ${CMAKE_CURRENT_LIST_DIR}/PickerFixture.h
    LIBS velbo_ui velbo_fakeclock
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
