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
