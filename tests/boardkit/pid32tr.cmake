velbo_add_test(tst_skoda32tr
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_skoda32tr.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
