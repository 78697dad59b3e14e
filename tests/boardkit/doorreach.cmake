# Doors change a picture only within their reach: one table over the families.
velbo_add_test(tst_doorreach
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_doorreach.cpp
    LIBS velbo_boardkit velbo_arttestsupport)
