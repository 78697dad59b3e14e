# The metro trains, the electric multiple units and the parts the units share.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainUnitParts.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainUnitParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/Metro8171M.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/Metro8171M.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/MetroM1.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/MetroM1.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainPendolino.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainPendolino.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCityElefant.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainCityElefant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainLeoExpress.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainLeoExpress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainRegioPanter.h
    ${CMAKE_CURRENT_LIST_DIR}/rail/TrainRegioPanter.cpp
)
