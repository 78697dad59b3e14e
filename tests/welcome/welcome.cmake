# The onboarding: rail timing, QR code, looping video, flow and hosting.
velbo_add_test(tst_welcomerail SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_welcomerail.cpp LIBS velbo_ui velbo_fakeclock)
velbo_add_test(tst_qrcode SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qrcode.cpp LIBS velbo_ui)
velbo_add_test(tst_loopdecoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loopdecoder.cpp LIBS velbo_media)
target_compile_definitions(tst_loopdecoder PRIVATE VELBO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
