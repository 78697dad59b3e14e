velbo_add_test(tst_busnb
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_busnb.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
