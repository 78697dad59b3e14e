velbo_add_test(tst_ledboardfont SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ledboardfont.cpp LIBS velbo_boardkit)
