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
