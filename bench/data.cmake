# The departure store: board content per call, and memory over a simulated day
# of polling the stand-in.
velbo_add_bench(bench_departurestore
    ${CMAKE_CURRENT_LIST_DIR}/bench_departurestore.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/FakeClock.h
    ${PROJECT_SOURCE_DIR}/tests/common/FakeClock.cpp
)
target_include_directories(bench_departurestore PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_link_libraries(bench_departurestore PRIVATE velbo_data Qt6::Test)
if(TARGET velbo-standin)
    target_compile_definitions(bench_departurestore PRIVATE VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
    add_dependencies(bench_departurestore velbo-standin)
endif()

# Settings reads against a large settings file.
velbo_add_bench(bench_defaults ${CMAKE_CURRENT_LIST_DIR}/bench_defaults.cpp)
target_link_libraries(bench_defaults PRIVATE velbo_data)
