# The shell's stand-ins for desktop services: the touch bar model, the
# read-aloud hot key, updates, relocation and crash reports.
target_sources(velbo_shell PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TouchBarPictures.h
    ${CMAKE_CURRENT_LIST_DIR}/TouchBarPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VelboTouchBar.h
    ${CMAKE_CURRENT_LIST_DIR}/VelboTouchBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadHotKey.h
    ${CMAKE_CURRENT_LIST_DIR}/ReadHotKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseFolder.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseMove.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseMove.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppLocation.h
    ${CMAKE_CURRENT_LIST_DIR}/AppLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MoveOffer.h
    ${CMAKE_CURRENT_LIST_DIR}/MoveOffer.cpp
)
