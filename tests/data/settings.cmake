# Settings layer, language choice, settings migration and install identifier.
velbo_add_test(tst_defaults SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_defaults.cpp LIBS velbo_data)
velbo_add_test(tst_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settings.cpp LIBS velbo_data)
velbo_add_test(tst_language SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_language.cpp LIBS velbo_data
    ENVIRONMENT LANGUAGE=de LC_ALL=de_DE.UTF-8)
velbo_add_test(tst_settingsmigration SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsmigration.cpp LIBS velbo_data)
velbo_add_test(tst_installid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_installid.cpp LIBS velbo_data)
# Qt's own texts in the application's language.
velbo_add_test(tst_qttranslations SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qttranslations.cpp LIBS velbo_data)
