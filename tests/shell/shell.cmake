velbo_add_test(tst_commandline SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commandline.cpp LIBS velbo_shell)
velbo_add_test(tst_boardtesttool SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardtesttool.cpp LIBS Qt6::Gui)
target_compile_definitions(tst_boardtesttool PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_boardtesttool velbo)
velbo_add_test(tst_artexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_artexport.cpp LIBS velbo_boardkit
    LABELS slow)
target_compile_definitions(tst_artexport PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_artexport velbo)

# The data tools, and one real dump against the stand-in service.
velbo_add_test(tst_datatools SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datatools.cpp LIBS velbo_shell velbo_fakeclock)
target_compile_definitions(tst_datatools PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>"
    VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
add_dependencies(tst_datatools velbo velbo-standin)

# The demo on a private X server with a compositor: the test tram photographed
# at the board.
velbo_add_test(tst_demosnapshot_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_demosnapshot_x11.cpp
    LIBS velbo_boardkit velbo_x11testserver LABELS x11 slow)
target_compile_definitions(tst_demosnapshot_x11 PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>"
    VELBO_STANDIN_PATH="$<TARGET_FILE:velbo-standin>")
add_dependencies(tst_demosnapshot_x11 velbo velbo-standin)

# The shell's stand-ins for desktop services.
include(${CMAKE_CURRENT_LIST_DIR}/services.cmake)
