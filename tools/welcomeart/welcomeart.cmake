# velbo-welcomeart: makes the onboarding's resources under Resources/.
add_executable(velbo-welcomeart
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIcon.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DevicePictures.h
    ${CMAKE_CURRENT_LIST_DIR}/DevicePictures.cpp
)
target_include_directories(velbo-welcomeart PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo-welcomeart PRIVATE velbo_shell velbo_media velbo_boardkit Qt6::Gui velbo_warnings)
