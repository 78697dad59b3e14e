# H.264 files: the encoder of the art tools (and the onboarding's video),
# over libavformat, libavcodec, libswscale and libavutil with libx264.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_LIBAV REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libavutil)

add_library(velbo_media STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LibAv.h
    ${CMAKE_CURRENT_LIST_DIR}/LibAv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoEncoder.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoEncoder.cpp
)
target_include_directories(velbo_media PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_media PUBLIC Qt6::Gui PRIVATE PkgConfig::VELBO_LIBAV velbo_warnings)

# The onboarding's looping video.
target_sources(velbo_media PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LoopDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/LoopDecoder.cpp
)
