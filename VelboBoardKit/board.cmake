target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardContent.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFont.h
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LEDBoardFontTable.cpp
)
