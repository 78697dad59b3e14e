find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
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
    ${CMAKE_CURRENT_LIST_DIR}/AppDelegateServices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataTools.h
    ${CMAKE_CURRENT_LIST_DIR}/DataTools.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/services.cmake)
target_include_directories(velbo_shell PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_shell PUBLIC velbo_ui velbo_overlay velbo_boardkit velbo_data Qt6::Widgets PRIVATE velbo_media velbo_warnings)

# Start-up and its parts: one instance over the session bus, the tray item
# and its menu, the application-wide keys, hiding, activity gating, the test
# modes, and who this copy is.
target_sources(velbo_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ShellLog.h
    ${CMAKE_CURRENT_LIST_DIR}/ShellLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActivityGate.h
    ${CMAKE_CURRENT_LIST_DIR}/ActivityGate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppHider.h
    ${CMAKE_CURRENT_LIST_DIR}/AppHider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIconEngine.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIconEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppShortcuts.h
    ${CMAKE_CURRENT_LIST_DIR}/AppShortcuts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusMenu.h
    ${CMAKE_CURRENT_LIST_DIR}/StatusMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestModes.h
    ${CMAKE_CURRENT_LIST_DIR}/TestModes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrayItem.h
    ${CMAKE_CURRENT_LIST_DIR}/TrayItem.cpp
)
target_link_libraries(velbo_shell PUBLIC velbo_platform velbo_location Qt6::DBus)

# A per-user install's launcher entry, from the same template as an installed one.
target_sources(velbo_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LauncherEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/LauncherEntry.cpp
)
file(READ ${PROJECT_SOURCE_DIR}/packaging/desktop-entry.in VELBO_DESKTOP_ENTRY_TEMPLATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/DesktopEntryTemplate.h.in
    ${CMAKE_CURRENT_BINARY_DIR}/generated/DesktopEntryTemplate.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/desktop-entry.in)
target_include_directories(velbo_shell PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_definitions(velbo_shell PRIVATE VELBO_RESOURCE_SOURCE_DIR="${PROJECT_SOURCE_DIR}/Resources")
