# The settings window's view, its track tiles and the login item.
target_sources(velbo_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Binding.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsActions.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsView.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormGroup.h
    ${CMAKE_CURRENT_LIST_DIR}/FormGroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackTile.h
    ${CMAKE_CURRENT_LIST_DIR}/TrackTile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoginItem.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../welcome/WelcomeLinks.h
)
target_include_directories(velbo_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The board sizes the view offers are the overlay's.
target_link_libraries(velbo_ui PUBLIC velbo_overlay velbo_platform)
