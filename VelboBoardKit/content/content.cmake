# What the board shows, as a plain record: the data layer builds it without
# pulling in the drawing kit or QtGui.
add_library(velbo_boardcontent STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BoardContent.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardContent.cpp
)
target_include_directories(velbo_boardcontent PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velbo_boardcontent PUBLIC Qt6::Core PRIVATE velbo_warnings)
