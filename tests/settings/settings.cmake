# The onboarding's styles and resources.
velbo_add_test(tst_welcomestyles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomestyles.cpp LIBS velbo_ui)
target_compile_definitions(tst_welcomestyles PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
