# The programs we ship carry no debug information (over 100 MB of it for
# velbo): after each link it moves to a file beside the program in the build
# tree (build/Ostrelle/velbo.debug, build/lib/velbo/velbo-libav.so.debug),
# which the program names in its .gnu_debuglink, so gdb still finds it there.
# The build tree's, the installed and the archived program are one stripped
# file; the crash handler's backtrace needs none of it.
function(velbo_split_debug_info target)
    set(program $<TARGET_FILE:${target}>)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${program}.debug ${program}
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${program}.debug)
endfunction()
