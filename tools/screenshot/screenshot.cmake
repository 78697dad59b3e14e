# velbo-screenshot: the picture of a headless run's screen (scripts/run).
add_executable(velbo-screenshot ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velbo-screenshot PRIVATE Qt6::Gui PkgConfig::VELBO_XCB velbo_warnings)
