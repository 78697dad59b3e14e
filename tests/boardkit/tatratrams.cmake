velbo_add_test(tst_tatratrams
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tatratrams.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
