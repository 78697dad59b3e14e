velbo_add_bench(bench_overlay ${CMAKE_CURRENT_LIST_DIR}/bench_overlay.cpp)
target_link_libraries(bench_overlay PRIVATE velbo_overlay)
