# The Škoda trams 13T, 14T, 40T, 52T and 03T; the 13T and 14T share one body.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda13T14TBody.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda13T14TBody.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda13T.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda13T.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda14T.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda14T.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda40T.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda40T.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda52T.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda52T.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda03TBrno.h
    ${CMAKE_CURRENT_LIST_DIR}/trams/Skoda03TBrno.cpp
)
