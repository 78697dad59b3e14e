# The ground every window stands on: capsule buttons, symbols, palettes and
# the window snapshot.
target_sources(velbo_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VelboButtonStyle.h
    ${CMAKE_CURRENT_LIST_DIR}/VelboButtonStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Symbols.h
    ${CMAKE_CURRENT_LIST_DIR}/Symbols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSnapshot.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowSnapshot.cpp
)
target_include_directories(velbo_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# The onboarding's styles and resources: heading and lead texts, the window's
# ground, the resource folder and the heading font.
target_sources(velbo_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TextStyle.h
    ${CMAKE_CURRENT_LIST_DIR}/TextStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StyledText.h
    ${CMAKE_CURRENT_LIST_DIR}/StyledText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeMaterial.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeMaterial.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeResources.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeResources.cpp
)
# A bare build finds its resources in the source tree, never in the working folder.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/WelcomeResources.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    VELBO_SOURCE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/Resources")

# The onboarding: its window and steps, the rail and the QR code.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_sources(velbo_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TimingCurve.h
    ${CMAKE_CURRENT_LIST_DIR}/TimingCurve.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeRailDirector.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeRailDirector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeRail.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeRail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QRCode_p.h
    ${CMAKE_CURRENT_LIST_DIR}/QRCodeView.h
    ${CMAKE_CURRENT_LIST_DIR}/QRCodeView.cpp
)
target_link_libraries(velbo_ui PUBLIC velbo_media PRIVATE PkgConfig::VELBO_QRENCODE)
