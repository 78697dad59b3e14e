target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFont.h
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFontTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DotMatrixPainter.h
    ${CMAKE_CURRENT_LIST_DIR}/DotMatrixPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoardRenderer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardRenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LEDSign.h
    ${CMAKE_CURRENT_LIST_DIR}/LEDSign.cpp
)
