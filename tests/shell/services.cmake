velbo_add_test(tst_touchbar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_touchbar.cpp LIBS velbo_shell)
velbo_add_test(tst_readhotkey_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_readhotkey_x11.cpp
    LIBS velbo_shell velbo_platform velbo_x11testserver PkgConfig::VELBO_XCB PkgConfig::VELBO_XCB_XTEST LABELS x11)
velbo_add_test(tst_relocation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relocation.cpp LIBS velbo_shell)
