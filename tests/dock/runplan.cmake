# Which departures get vehicles and what they show; where the controls go.
velbo_add_test(tst_runplan SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_runplan.cpp LIBS velbo_dock)
velbo_add_test(tst_hoverlayout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hoverlayout.cpp LIBS velbo_dock)
