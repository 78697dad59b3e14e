# The shell's stand-ins for desktop services: the touch bar model, the
# read-aloud hot key, updates, relocation and crash reports.
target_sources(velbo_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TouchBarPictures.h
    ${CMAKE_CURRENT_LIST_DIR}/TouchBarPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelboTouchBar.h
    ${CMAKE_CURRENT_LIST_DIR}/VelboTouchBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadHotKey.h
    ${CMAKE_CURRENT_LIST_DIR}/ReadHotKey.cpp
)
