# Reads back what the encoder wrote, through libav as a player would.
add_library(velbo_videoprobe STATIC
    ${CMAKE_CURRENT_LIST_DIR}/VideoProbe.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoProbe.cpp
)
target_include_directories(velbo_videoprobe PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_videoprobe PUBLIC Qt6::Gui PRIVATE velbo_libavsupport velbo_warnings)

velbo_add_test(tst_videoencoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_videoencoder.cpp
    LIBS velbo_media velbo_videoprobe)
