# velbo-trayicon: draws the tray item's arrow into Resources/icons.
add_executable(velbo-trayicon ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velbo-trayicon PRIVATE velbo_identity Qt6::Gui velbo_warnings)
