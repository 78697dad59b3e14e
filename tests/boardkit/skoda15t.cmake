velbo_add_test(tst_skoda15t
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_skoda15t.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
