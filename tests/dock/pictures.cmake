# The overlay's small pictures: signs, buttons, symbols, greyed vehicles, glints.
velbo_add_test(tst_overlaypictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaypictures.cpp LIBS velbo_dock)
velbo_add_test(tst_vehiclegreying SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vehiclegreying.cpp LIBS velbo_dock)
velbo_add_test(tst_glintemitter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_glintemitter.cpp LIBS velbo_dock)
