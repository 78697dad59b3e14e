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
