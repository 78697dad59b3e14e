# Board speech: the sentences and the speech rules with fakes; espeak-ng
# synthesizing to buffers and the AT-SPI status on a private D-Bus.
# The process runs far from the stops' zone, so a clock in the wrong zone shows.
velbo_add_test(tst_boardspeech
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardspeech.cpp
    LIBS velbo_platformfakes velbo_overlay velbo_fakeclock
    ENVIRONMENT TZ=Pacific/Kiritimati)
velbo_add_test(tst_boardspeech_platform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardspeech_platform.cpp
    LIBS velbo_platformfakes velbo_overlay velbo_fakeclock velbo_privatebus)

# This drives the Linux implementation itself.
target_link_libraries(tst_boardspeech_platform PRIVATE velbo_platform_linux)
