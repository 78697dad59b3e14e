# Installation (`cmake --install build --prefix ~/.local`, or any prefix) and
# the release archive (`cpack`): the executable and its media module, stripped
# (packaging/debug-info.cmake keeps their debug information in the build
# tree), its resources under share/velbo, the desktop entry named after the
# identifier with its three actions, the icons in the hicolor theme and the
# AppStream metainfo. A copy that runs from an installation or a release
# folder is a packaged build.
include(GNUInstallDirs)

set(VELBO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELBO_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/Resources)

install(TARGETS velbo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The media module, where the executable looks for it (Ostrelle/media/CMakeLists.txt).
install(TARGETS velbo_libav LIBRARY DESTINATION ${VELBO_MEDIA_MODULE_INSTALL_DIR})

# Pictures, video and fonts; the icons go to the theme.
if(EXISTS ${VELBO_RESOURCES_DIR})
    install(DIRECTORY ${VELBO_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velbo
        PATTERN icons EXCLUDE)
    install(DIRECTORY ${VELBO_RESOURCES_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# The application icon is in the theme above, named after the identifier
# (velbo-welcomeart draws it); the tray keeps its own symbolic arrow.
file(GLOB_RECURSE VELBO_APP_ICONS ${VELBO_RESOURCES_DIR}/icons/${VELBO_APP_IDENTIFIER}.*)
if(NOT VELBO_APP_ICONS)
    message(WARNING "No icons named ${VELBO_APP_IDENTIFIER} under Resources/icons: "
                    "run velbo-welcomeart Resources to draw them")
endif()

# The desktop entry names the installed executable by its absolute path, so
# the launcher finds it whatever the PATH; written at install time, when the
# prefix (also one given to `cmake --install --prefix`) is known.
configure_file(${VELBO_PACKAGING_DIR}/metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/${VELBO_APP_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${VELBO_APP_IDENTIFIER}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(CODE "
    set(VELBO_APP_IDENTIFIER \"${VELBO_APP_IDENTIFIER}\")
    set(VELBO_DESKTOP_TEMPLATE \"${VELBO_PACKAGING_DIR}/desktop-entry.in\")
    set(VELBO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELBO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${VELBO_PACKAGING_DIR}/write-desktop-entry.cmake\")
" COMPONENT desktop)

# The release archive: one folder, runnable where it is unpacked, with the
# marker that names it a Velbo release (never part of a plain install). It
# holds no desktop entry: one that names a path inside the archive's staging
# folder would point nowhere once unpacked.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/packaging/VELBO-RELEASE
    "Velbo release ${PROJECT_VERSION}+${VELBO_BUILD_NUMBER}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/VELBO-RELEASE DESTINATION . COMPONENT release EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME velbo)
set(CPACK_PACKAGE_VENDOR Velbo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME velbo-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};Velbo;Unspecified;/"
    "${PROJECT_BINARY_DIR};Velbo;release;/")
set(CPACK_SOURCE_IGNORE_FILES /build/ /\\.git/)
# Values reach CPackConfig.cmake as written (the pattern above keeps its backslash).
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
