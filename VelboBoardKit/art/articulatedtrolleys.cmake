# The Škoda-Solaris 24 m and SOR TNS 18 articulated trolleybuses and the parts they share.
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleyParts.h
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleyParts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleySkodaSolaris24.h
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleySkodaSolaris24.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleySorTNS18.h
    ${CMAKE_CURRENT_LIST_DIR}/road/TrolleySorTNS18.cpp
)
