velbo_add_test(tst_articulatedtrolleys
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_articulatedtrolleys.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
