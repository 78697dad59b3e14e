# The settings layer, the language choice, the settings migration and the
# install identifier.
target_sources(velbo_data PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Defaults.h
    ${CMAKE_CURRENT_LIST_DIR}/Settings.h
    ${CMAKE_CURRENT_LIST_DIR}/Defaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsCoercion.h
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsCoercion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/L.h
    ${CMAKE_CURRENT_LIST_DIR}/L.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Relauncher.h
    ${CMAKE_CURRENT_LIST_DIR}/Relauncher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMigration.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsMigration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstallID.h
    ${CMAKE_CURRENT_LIST_DIR}/InstallID.cpp
)
