# The ground every window stands on: capsule buttons, symbols, palettes, the
# window snapshot, springs, and the small controls the windows share.
target_sources(velbo_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VelboButtonStyle.h
    ${CMAKE_CURRENT_LIST_DIR}/VelboButtonStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Symbols.h
    ${CMAKE_CURRENT_LIST_DIR}/Symbols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSnapshot.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowSnapshot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FocusRing.h
    ${CMAKE_CURRENT_LIST_DIR}/FocusRing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Spring.h
    ${CMAKE_CURRENT_LIST_DIR}/Spring.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SegmentedControl.h
    ${CMAKE_CURRENT_LIST_DIR}/SegmentedControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Stepper.h
    ${CMAKE_CURRENT_LIST_DIR}/Stepper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwitchToggle.h
    ${CMAKE_CURRENT_LIST_DIR}/SwitchToggle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TabularNumber.h
    ${CMAKE_CURRENT_LIST_DIR}/TabularNumber.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UiLog.h
    ${CMAKE_CURRENT_LIST_DIR}/UiLog.cpp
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
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeSymbols.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeSymbols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeInputs.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeStepDots.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeStepDots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeIntroStep.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeIntroStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardPreview.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardPreview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomePlatformStep.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomePlatformStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopingVideo.h
    ${CMAKE_CURRENT_LIST_DIR}/LoopingVideo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhoneMedia.h
    ${CMAKE_CURRENT_LIST_DIR}/PhoneMedia.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomePhoneStep.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomePhoneStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeReadyStep.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeReadyStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaintBands.h
    ${CMAKE_CURRENT_LIST_DIR}/PaintBands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageSlide.h
    ${CMAKE_CURRENT_LIST_DIR}/PageSlide.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeView.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/WelcomeWindow.cpp
)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/icons/ DESTINATION share/icons)
install(FILES ${PROJECT_SOURCE_DIR}/Resources/welcome-phone.mp4 ${PROJECT_SOURCE_DIR}/Resources/welcome-iphone.png
    ${PROJECT_SOURCE_DIR}/Resources/welcome-watch.png DESTINATION share/velbo)
target_link_libraries(velbo_ui PUBLIC velbo_media PRIVATE PkgConfig::VELBO_QRENCODE)
