velbo_add_test(tst_trainunits
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_trainunits.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
