# The stop picker: one keystroke, and a 200-row list rebuilt.
velbo_add_bench(bench_picker
    ${CMAKE_CURRENT_LIST_DIR}/bench_picker.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/FakeClock.h
    ${PROJECT_SOURCE_DIR}/tests/common/FakeClock.cpp
)
target_include_directories(bench_picker PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_link_libraries(bench_picker PRIVATE velbo_platformfakes velbo_picker)
