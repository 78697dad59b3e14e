# The departure store: selection and settings, polling, board content, and one
# run against the stand-in service.

# The simulated clock, for every suite that waits on time.
add_library(velbo_fakeclock STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../common/FakeClock.h
    ${CMAKE_CURRENT_LIST_DIR}/../common/FakeClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../common/StoreFixture.h
)
target_include_directories(velbo_fakeclock PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../common)
target_link_libraries(velbo_fakeclock PUBLIC velbo_data PRIVATE velbo_warnings)

velbo_add_test(tst_departurestore_clock
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_departurestore_clock.cpp
    LIBS velbo_data velbo_fakeclock)
velbo_add_test(tst_departurestore
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_departurestore.cpp
    LIBS velbo_data velbo_fakeclock)
velbo_add_test(tst_departurestore_polling
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_departurestore_polling.cpp
    LIBS velbo_data velbo_fakeclock)
# The process runs far from the stops' zone, so a clock in the wrong zone shows.
velbo_add_test(tst_departurestore_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_departurestore_board.cpp
    LIBS velbo_data velbo_fakeclock
    ENVIRONMENT TZ=Pacific/Kiritimati)

if(TARGET velbo-standin)
    velbo_add_test(tst_departurestore_standin
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_departurestore_standin.cpp
        LIBS velbo_data velbo_fakeclock velbo_standinprocess
        LABELS slow)
endif()
