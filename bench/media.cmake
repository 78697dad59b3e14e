# The link video: frames drawn and frames encoded, measured apart.
velbo_add_bench(bench_linkvideo ${CMAKE_CURRENT_LIST_DIR}/bench_linkvideo.cpp)
target_link_libraries(bench_linkvideo PRIVATE velbo_shell velbo_media)
