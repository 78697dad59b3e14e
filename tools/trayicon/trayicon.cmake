# velbo-trayicon: draws the tray item's symbolic arrow into Resources/icons.
add_executable(velbo-trayicon ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(velbo-trayicon PRIVATE Qt6::Gui velbo_warnings)
