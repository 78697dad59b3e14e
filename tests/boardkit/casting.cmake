velbo_add_test(tst_vehiclecasting
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vehiclecasting.cpp
    LIBS velbo_boardkit)
velbo_add_test(tst_tramartfamilies
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tramartfamilies.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
