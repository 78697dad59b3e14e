# Video files: the encoder of the art tools and the onboarding's looping
# video. The libav code (libavformat, libavcodec, libswscale and libavutil
# with libx264) lives in a module loaded the first time a video is written or
# played: linked into the executable, the codec libraries and their own
# dependencies would be loaded and relocated at every start.
include(GNUInstallDirs)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_LIBAV REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libavutil)

# The media area's logging category, for the front and the module alike.
add_library(velbo_medialog STATIC
    ${CMAKE_CURRENT_LIST_DIR}/MediaLog.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaLog.cpp
)
target_include_directories(velbo_medialog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_medialog PUBLIC Qt6::Core PRIVATE velbo_warnings)
set_target_properties(velbo_medialog PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)

# Owning handles and error texts over the libav C API (also read by the
# tests' video reader).
add_library(velbo_libavsupport STATIC
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAv.h
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAv.cpp
)
target_include_directories(velbo_libavsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/libav)
target_link_libraries(velbo_libavsupport PUBLIC velbo_medialog PkgConfig::VELBO_LIBAV Qt6::Core PRIVATE velbo_warnings)
set_target_properties(velbo_libavsupport PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)

# Where the module goes, relative to the executable's folder: the same in an
# installation, a release folder and the build tree (whose executables all
# sit one folder below its top).
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    file(RELATIVE_PATH VELBO_MEDIA_MODULE_DIR_FROM_BINARY
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/velbo)
else()
    file(RELATIVE_PATH VELBO_MEDIA_MODULE_DIR_FROM_BINARY
        /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR}/velbo)
endif()
set(VELBO_MEDIA_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/velbo)
cmake_path(ABSOLUTE_PATH VELBO_MEDIA_MODULE_DIR_FROM_BINARY BASE_DIRECTORY ${PROJECT_BINARY_DIR}/Ostrelle
    NORMALIZE OUTPUT_VARIABLE VELBO_MEDIA_MODULE_BUILD_DIR)

add_library(velbo_libav MODULE
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAvEncoder.h
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAvEncoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAvDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAvDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libav/LibAvModule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaEngine.h
)
target_include_directories(velbo_libav PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_libav PRIVATE velbo_libavsupport Qt6::Gui velbo_warnings)
set_target_properties(velbo_libav PROPERTIES
    PREFIX ""
    OUTPUT_NAME velbo-libav
    LIBRARY_OUTPUT_DIRECTORY ${VELBO_MEDIA_MODULE_BUILD_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# Every symbol resolved when the module loads, so that a broken one fails
# there with the linker's message rather than at the first call.
target_link_options(velbo_libav PRIVATE LINKER:--no-undefined)

# The front that callers link: VideoEncoder and LoopDecoder over the module.
add_library(velbo_media STATIC
    ${CMAKE_CURRENT_LIST_DIR}/VideoEncoder.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoEncoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/LoopDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MediaEngine.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaModule.h
    ${CMAKE_CURRENT_LIST_DIR}/MediaModule.cpp
)
target_include_directories(velbo_media PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_media PUBLIC Qt6::Gui PRIVATE velbo_medialog velbo_warnings)
target_compile_definitions(velbo_media PRIVATE
    VELBO_MEDIA_MODULE_FROM_BINARY="${VELBO_MEDIA_MODULE_DIR_FROM_BINARY}/$<TARGET_FILE_NAME:velbo_libav>")
# Whatever links the front finds the module built.
add_dependencies(velbo_media velbo_libav)
