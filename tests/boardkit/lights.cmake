velbo_add_test(tst_christmaslights
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_christmaslights.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
