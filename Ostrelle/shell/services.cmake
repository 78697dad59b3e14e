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
    ${CMAKE_CURRENT_LIST_DIR}/HomeTrash.h
    ${CMAKE_CURRENT_LIST_DIR}/HomeTrash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseMove.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseMove.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppLocation.h
    ${CMAKE_CURRENT_LIST_DIR}/AppLocation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MoveOffer.h
    ${CMAKE_CURRENT_LIST_DIR}/MoveOffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceQuitter.h
    ${CMAKE_CURRENT_LIST_DIR}/InstanceQuitter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notice.h
    ${CMAKE_CURRENT_LIST_DIR}/Notice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseSignature.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseSignature.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseArchive.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseArchive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseUpdater.h
    ${CMAKE_CURRENT_LIST_DIR}/ReleaseUpdater.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Updates.h
    ${CMAKE_CURRENT_LIST_DIR}/Updates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateFramework.h
    ${CMAKE_CURRENT_LIST_DIR}/ShellServices.h
    ${CMAKE_CURRENT_LIST_DIR}/ShellServices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.h
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashClient.h
    ${CMAKE_CURRENT_LIST_DIR}/CrashClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashReports.h
    ${CMAKE_CURRENT_LIST_DIR}/CrashReports.cpp
)

pkg_check_modules(VELBO_SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
target_link_libraries(velbo_shell PRIVATE PkgConfig::VELBO_SODIUM)
