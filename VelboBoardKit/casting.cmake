# Vehicle casting and the family table; the variant and livery choices that the
# drawings extend live beside the drawings under art/.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VehicleCasting.h
    ${CMAKE_CURRENT_LIST_DIR}/VehicleCasting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VehicleTheme.h
    ${CMAKE_CURRENT_LIST_DIR}/TramArt.h
    ${CMAKE_CURRENT_LIST_DIR}/TramArtFamilies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TramArtFamilyTable.h ${CMAKE_CURRENT_LIST_DIR}/TramArtFamilyTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/art/trams/TatraT3Variant.h
    ${CMAKE_CURRENT_LIST_DIR}/art/trams/TatraKT8Livery.h
    ${CMAKE_CURRENT_LIST_DIR}/art/trams/TatraT6A5Livery.h
    ${CMAKE_CURRENT_LIST_DIR}/art/trams/Skoda15TLivery.h
    ${CMAKE_CURRENT_LIST_DIR}/art/road/BusSorICN95Livery.h
)
