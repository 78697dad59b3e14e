target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VehicleMotion.h
    ${CMAKE_CURRENT_LIST_DIR}/VehicleMotion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VehicleMotionFrame.cpp
)
