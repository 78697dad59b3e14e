velbo_add_test(tst_tramartpictures
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tramartpictures.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
velbo_add_test(tst_generictram
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_generictram.cpp
    LIBS velbo_boardkit)
