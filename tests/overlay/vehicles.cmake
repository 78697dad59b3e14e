# The controller's vehicles, hover controls, dimming and full screen, over fakes.
velbo_add_test(tst_overlayvehicles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayvehicles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayBench.h LIBS velbo_overlay velbo_fakeclock)
velbo_add_test(tst_overlayhover SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_overlayhover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayBench.h LIBS velbo_overlay velbo_fakeclock)
