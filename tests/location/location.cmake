# The location provider against a fake source, and the QtPositioning backend
# on a simulated NMEA source.
velbo_add_test(tst_locationprovider
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_locationprovider.cpp
    LIBS velbo_platformfakes velbo_location)
# The provider reads its switches once per process: the suite's run starts
# without them, a second run of the one case that looks starts with them set.
set_tests_properties(tst_locationprovider PROPERTIES
    ENVIRONMENT_MODIFICATION "VELBO_NEARBY_TEST=unset:;VELBO_LOG_REQUESTS=unset:")
add_test(NAME tst_locationprovider_switches COMMAND tst_locationprovider processSwitchesAreReadOnce)
set_tests_properties(tst_locationprovider_switches PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;VELBO_NEARBY_TEST=nolocation;VELBO_LOG_REQUESTS="
    TIMEOUT 300 LABELS sanitize)

# This drives the Linux implementation itself.
target_link_libraries(tst_locationprovider PRIVATE velbo_platform_linux)
