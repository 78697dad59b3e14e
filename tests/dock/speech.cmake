# Board speech: the sentences and the speech rules with fakes.
# The process runs far from the stops' zone, so a clock in the wrong zone shows.
velbo_add_test(tst_boardspeech
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardspeech.cpp
    LIBS velbo_platformfakes velbo_dock velbo_fakeclock
    ENVIRONMENT TZ=Pacific/Kiritimati)
