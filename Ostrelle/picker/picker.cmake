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
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerModeButton.h
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerModeButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerKeyFilter.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerKeyFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerSearchField.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerSearchField.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerStatusArea.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerStatusArea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerRow.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerRow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickerRowList.h
    ${CMAKE_CURRENT_LIST_DIR}/PickerRowList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerView.h
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/StopPickerWindow.cpp
)
target_include_directories(velbo_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_ui PUBLIC velbo_data velbo_location velbo_boardkit Qt6::Widgets Qt6::DBus PRIVATE velbo_warnings)
