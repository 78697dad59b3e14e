velbo_add_test(tst_touchbar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_touchbar.cpp LIBS velbo_shell)
target_compile_definitions(tst_touchbar PRIVATE VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_touchbar velbo)
velbo_add_test(tst_readhotkey_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_readhotkey_x11.cpp
    LIBS velbo_platformfakes velbo_shell velbo_platform velbo_x11testserver PkgConfig::VELBO_XCB PkgConfig::VELBO_XCB_XTEST LABELS x11)
velbo_add_test(tst_relocation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relocation.cpp LIBS velbo_shell)
# The link "current" against what the user keeps under that name, and the
# moved copy's launcher entry and icons.
velbo_add_test(tst_installlinks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_installlinks.cpp LIBS velbo_shell)

add_executable(velbo-unpackchild ${CMAKE_CURRENT_LIST_DIR}/unpackchild.cpp)
target_link_libraries(velbo-unpackchild PRIVATE velbo_updates velbo_warnings)
velbo_add_test(tst_updates SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updates.cpp
    LIBS velbo_shell velbo_httpresponder velbo_fakeclock velbo_platformfakes PkgConfig::VELBO_SODIUM)
target_compile_definitions(tst_updates PRIVATE VELBO_UNPACKCHILD="$<TARGET_FILE:velbo-unpackchild>")
add_dependencies(tst_updates velbo-unpackchild)

add_executable(velbo-crashchild ${CMAKE_CURRENT_LIST_DIR}/crashchild.cpp)
target_link_libraries(velbo-crashchild PRIVATE velbo_shell velbo_warnings)
velbo_add_test(tst_crashreports SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashreports.cpp
    LIBS velbo_shell velbo_httpresponder velbo_fakeclock)
target_compile_definitions(tst_crashreports PRIVATE VELBO_CRASHCHILD="$<TARGET_FILE:velbo-crashchild>"
    VELBO_EXECUTABLE="$<TARGET_FILE:velbo>")
add_dependencies(tst_crashreports velbo-crashchild velbo)
velbo_add_test(tst_instancequitter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_instancequitter.cpp
    LIBS velbo_shell velbo_shelltestsupport)

# This drives the Linux implementation itself.
target_link_libraries(tst_readhotkey_x11 PRIVATE velbo_platform_linux)
