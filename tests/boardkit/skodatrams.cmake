velbo_add_test(tst_skodatrams
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_skodatrams.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
