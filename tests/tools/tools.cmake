velbo_add_test(tst_standin SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_standin.cpp LIBS Qt6::Network)
target_compile_definitions(tst_standin PRIVATE VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
add_dependencies(tst_standin velbo-standin)
