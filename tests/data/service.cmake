# Service records, the strict decoder and the departures-service client.
velbo_add_test(tst_servicerecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_servicerecords.cpp LIBS velbo_data)
velbo_add_test(tst_velboapi SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_velboapi.cpp
    LIBS velbo_data velbo_fakeclock velbo_httpresponder)

# The client against the stand-in service, when the tree builds one.
if(TARGET velbo-standin)
    velbo_add_test(tst_velboapi_standin SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_velboapi_standin.cpp
        LIBS velbo_data velbo_standinprocess)
endif()

# The client and the store against endless, huge and trickling answers.
velbo_add_test(tst_velboapi_hostile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_velboapi_hostile.cpp
    LIBS velbo_data velbo_fakeclock velbo_httpresponder)
