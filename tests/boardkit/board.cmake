velbo_add_test(tst_boardcontent SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardcontent.cpp LIBS velbo_boardkit)
velbo_add_test(tst_ledboardlayout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ledboardlayout.cpp LIBS velbo_boardkit)
velbo_add_test(tst_boardrenderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardrenderer.cpp LIBS velbo_boardkit)
velbo_add_test(tst_ledsign SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ledsign.cpp LIBS velbo_boardkit)
