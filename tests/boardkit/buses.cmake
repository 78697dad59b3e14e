velbo_add_test(tst_issue11buses
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_issue11buses.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
