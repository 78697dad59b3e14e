velbo_add_test(tst_canvas_geometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvas_geometry.cpp LIBS velbo_boardkit)
velbo_add_test(tst_canvas_context SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvas_context.cpp LIBS velbo_boardkit)
velbo_add_test(tst_canvas_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvas_text.cpp LIBS velbo_boardkit)
velbo_add_test(tst_canvas_compositing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvas_compositing.cpp LIBS velbo_boardkit)
