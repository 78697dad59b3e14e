velbo_add_test(tst_lowfloortrams
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lowfloortrams.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
