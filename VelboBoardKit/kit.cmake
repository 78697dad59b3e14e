target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Kit.h
    ${CMAKE_CURRENT_LIST_DIR}/Kit.cpp
)
