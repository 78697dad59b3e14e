# The windows: the stop picker, the shared window ground (welcome/), and the
# settings and onboarding views that join it.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets DBus)

add_library(velbo_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PickerTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerMode.h
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerModel.h
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerModelChoosing.cpp
)
target_include_directories(velbo_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_ui PUBLIC velbo_data velbo_location velbo_boardkit Qt6::Widgets Qt6::DBus PRIVATE velbo_warnings)
