# The departure store (selection, history, persistence, polling, board
# content), the clock and timer seam, and the network-path monitor.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h
    ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/NetworkMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStore.h
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreSiblings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStorePolling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreBoard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreFormatters.h
    ${CMAKE_CURRENT_LIST_DIR}/DepartureStoreFormatters.cpp
)
# The store builds the board's content record.
target_link_libraries(velbo_data PUBLIC velbo_boardkit)
