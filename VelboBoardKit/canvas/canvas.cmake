# The drawing layer: a Core-Graphics-like context over QPainter.
set(VELBO_INTER_FONT_DIR "/usr/share/fonts/opentype/inter" CACHE PATH
    "Folder holding the Inter faces that stand for the system font")
target_sources(velbo_boardkit PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Bitmap.h
    ${CMAKE_CURRENT_LIST_DIR}/Bitmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Color.h
    ${CMAKE_CURRENT_LIST_DIR}/Color.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Context.h
    ${CMAKE_CURRENT_LIST_DIR}/Context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContextCompositing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContextDrawing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContextPrivate.h
    ${CMAKE_CURRENT_LIST_DIR}/Coverage.h
    ${CMAKE_CURRENT_LIST_DIR}/Coverage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoverageCache.h
    ${CMAKE_CURRENT_LIST_DIR}/CoverageCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Flatten.h
    ${CMAKE_CURRENT_LIST_DIR}/Flatten.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Fonts.h
    ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Gradient.h
    ${CMAKE_CURRENT_LIST_DIR}/Gradient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Path.h
    ${CMAKE_CURRENT_LIST_DIR}/Path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Pixels.h
    ${CMAKE_CURRENT_LIST_DIR}/Shadow.h
    ${CMAKE_CURRENT_LIST_DIR}/Shadow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrokeCache.h
    ${CMAKE_CURRENT_LIST_DIR}/StrokeCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StrokeRegion.h
    ${CMAKE_CURRENT_LIST_DIR}/StrokeRegion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextPainter.h
    ${CMAKE_CURRENT_LIST_DIR}/TextPainter.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp PROPERTIES
    COMPILE_DEFINITIONS "VELBO_INTER_FONT_DIR=\"${VELBO_INTER_FONT_DIR}\"")
