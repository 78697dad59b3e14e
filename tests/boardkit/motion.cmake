velbo_add_test(tst_vehiclemotion
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vehiclemotion.cpp
    LIBS velbo_boardkit)
