velbo_add_test(tst_touchbar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_touchbar.cpp LIBS velbo_shell)
