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
