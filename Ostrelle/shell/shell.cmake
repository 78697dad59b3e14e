add_library(velbo_shell STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntryPoint.h
    ${CMAKE_CURRENT_LIST_DIR}/EntryPoint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArtPreview.h
    ${CMAKE_CURRENT_LIST_DIR}/ArtPreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArtExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArtExportGallery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkBoard.h
    ${CMAKE_CURRENT_LIST_DIR}/LinkBoard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinkVideo.h
    ${CMAKE_CURRENT_LIST_DIR}/LinkVideo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateWelcome.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeLaunch.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeLaunch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppSettings.h
    ${CMAKE_CURRENT_LIST_DIR}/AppSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataTools.h
    ${CMAKE_CURRENT_LIST_DIR}/DataTools.cpp
)
target_include_directories(velbo_shell PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_shell PUBLIC velbo_ui velbo_overlay velbo_boardkit velbo_data Qt6::Widgets PRIVATE velbo_media velbo_warnings)
