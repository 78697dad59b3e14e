# The painting steps every vehicle drawing shares.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ArtShapes.h
    ${CMAKE_CURRENT_LIST_DIR}/ArtShapes.cpp
)
