velbo_add_bench(bench_welcome ${CMAKE_CURRENT_LIST_DIR}/bench_welcome.cpp)
target_link_libraries(bench_welcome PRIVATE velbo_welcome velbo_media velbo_fakeclock)
target_compile_definitions(bench_welcome PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
