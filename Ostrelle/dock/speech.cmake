# Board speech: the spoken board for screen-reader users, through espeak-ng,
# and the AT-SPI screen-reader status over D-Bus.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELBO_ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)

set(VELBO_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform)
target_sources(velbo_overlay PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeech.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeech.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardSpeechOutput.cpp
    ${VELBO_PLATFORM_DIR}/SpeechSynthesizer.h
    ${VELBO_PLATFORM_DIR}/ScreenReaderStatus.h
    ${VELBO_PLATFORM_DIR}/linux/EspeakSynthesizer.h
    ${VELBO_PLATFORM_DIR}/linux/EspeakSynthesizer.cpp
    ${VELBO_PLATFORM_DIR}/linux/AtspiScreenReaderStatus.h
    ${VELBO_PLATFORM_DIR}/linux/AtspiScreenReaderStatus.cpp
    ${VELBO_PLATFORM_DIR}/fake/FakeSpeechSynthesizer.h
    ${VELBO_PLATFORM_DIR}/fake/FakeScreenReaderStatus.h
)
target_include_directories(velbo_overlay PUBLIC
    ${VELBO_PLATFORM_DIR} ${VELBO_PLATFORM_DIR}/linux ${VELBO_PLATFORM_DIR}/fake)
target_link_libraries(velbo_overlay PUBLIC Qt6::DBus PRIVATE PkgConfig::VELBO_ESPEAK)
