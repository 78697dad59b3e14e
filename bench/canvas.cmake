velbo_add_bench(bench_canvas ${CMAKE_CURRENT_LIST_DIR}/bench_canvas.cpp)
target_link_libraries(bench_canvas PRIVATE velbo_boardkit)
velbo_add_bench(bench_vehicles ${CMAKE_CURRENT_LIST_DIR}/bench_vehicles.cpp)
target_link_libraries(bench_vehicles PRIVATE velbo_boardkit)
