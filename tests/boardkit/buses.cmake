velbo_add_test(tst_buses
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_buses.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
