velbo_add_test(tst_standin SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_standin.cpp LIBS Qt6::Network velbo_standinprocess)
# The usage checks run the program without the fixture.
target_compile_definitions(tst_standin PRIVATE VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
