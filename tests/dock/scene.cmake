# The overlay's painted scene and the window that shows it.
velbo_add_test(tst_overlayscene SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayscene.cpp
    LIBS velbo_platformfakes velbo_dock velbo_fakeclock)
velbo_add_test(tst_overlaypieces SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlaypieces.cpp
    LIBS velbo_platformfakes velbo_dock velbo_fakeclock)
