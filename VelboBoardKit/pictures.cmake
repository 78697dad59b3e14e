# Vehicle pictures: the family table's drawing of any family, and the generic tram.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TramArtPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TramArtLights.h
    ${CMAKE_CURRENT_LIST_DIR}/TramArtLights.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/GenericTram.h
    ${CMAKE_CURRENT_LIST_DIR}/art/GenericTram.cpp
)
