velbo_add_test(tst_locohauledtrains
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_locohauledtrains.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
