# The locomotive-hauled trains: running gear, the passenger coach, the class
# 362, Traxx 388 and Vectron 384 locomotives, the driving trailer, the express
# and RegioJet trains and the comfortJet composition.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainParts.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCoach.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCoach.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/Loco362.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/Loco362.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCDExpress.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCDExpress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/LocoTraxx388.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/LocoTraxx388.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainRegioJet.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainRegioJet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/LocoVectron384.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/LocoVectron384.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/ControlCar.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/ControlCar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/ComfortJet.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/ComfortJet.cpp
)
