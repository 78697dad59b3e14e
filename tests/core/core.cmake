# The ground every folder stands on: the clock seam, the safe file writes and
# paths Qt cannot spell.
velbo_add_test(tst_clock SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clock.cpp LIBS velbo_core velbo_fakeclock)
velbo_add_test(tst_safefile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_safefile.cpp LIBS velbo_core)
velbo_add_test(tst_heldfolders SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_heldfolders.cpp LIBS velbo_core)
