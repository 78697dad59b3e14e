# The windows' ground and the stop picker.
velbo_add_test(tst_windowground SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowground.cpp LIBS velbo_ui
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)
# The desktop portal's colour scheme against stand-in portals on a private bus.
velbo_add_test(tst_portalcolorscheme SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_portalcolorscheme.cpp
    LIBS velbo_platform velbo_privatebus)
velbo_add_test(tst_stoppickermodel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stoppickermodel.cpp ${CMAKE_CURRENT_LIST_DIR}/PickerFixture.h
    LIBS velbo_platformfakes velbo_ui velbo_fakeclock)
velbo_add_test(tst_stoppickerview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stoppickerview.cpp ${CMAKE_CURRENT_LIST_DIR}/PickerFixture.h
    LIBS velbo_platformfakes velbo_ui velbo_fakeclock
    ENVIRONMENT DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/velbo-no-bus)

# The program's --picker-snapshot against the stand-in service.
if(TARGET velbo-standin)
    velbo_add_test(tst_pickersnapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pickersnapshot.cpp
        LIBS velbo_data velbo_standinprocess LABELS slow)
    target_compile_definitions(tst_pickersnapshot PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
    add_dependencies(tst_pickersnapshot velbo)
endif()
