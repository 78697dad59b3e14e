# The location provider with the position-source interface it works on, the
# QtPositioning backend and the fake that tests drive. A library of its own,
# so that velbo_data and whatever links it need no QtPositioning.
find_package(Qt6 6.4 REQUIRED COMPONENTS Positioning)

set(VELBO_LOCATION_PLATFORM ${CMAKE_CURRENT_LIST_DIR}/../platform)

add_library(velbo_location STATIC
    ${VELBO_LOCATION_PLATFORM}/PositionSource.h
    ${VELBO_LOCATION_PLATFORM}/linux/QtPositionSource.h
    ${VELBO_LOCATION_PLATFORM}/linux/QtPositionSource.cpp
    ${VELBO_LOCATION_PLATFORM}/fake/FakePositionSource.h
    ${VELBO_LOCATION_PLATFORM}/fake/FakePositionSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocationProvider.h
    ${CMAKE_CURRENT_LIST_DIR}/LocationProvider.cpp
)
target_include_directories(velbo_location PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    ${VELBO_LOCATION_PLATFORM}
    ${VELBO_LOCATION_PLATFORM}/linux
    ${VELBO_LOCATION_PLATFORM}/fake)
target_link_libraries(velbo_location PUBLIC Qt6::Core Qt6::Positioning PRIVATE velbo_data velbo_warnings)
