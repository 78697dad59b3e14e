# The departure store: selection and settings, polling, board content, and one
# run against the stand-in service.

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
