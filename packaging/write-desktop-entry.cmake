# Runs at install time: the desktop entry with the installed executable's
# absolute path, quoted as the Desktop Entry Specification asks when the path
# holds a reserved character.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program "${CMAKE_INSTALL_PREFIX}/${VELBO_BINDIR}/velbo")
if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" quoted "${program}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    # The entry's own string escape doubles every backslash once more.
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(VELBO_EXEC "\"${quoted}\"")
else()
    set(VELBO_EXEC "${program}")
endif()
# TryExec takes a plain path, escaped as a string only.
string(REPLACE "\\" "\\\\" VELBO_TRY_EXEC "${program}")
configure_file("${VELBO_DESKTOP_TEMPLATE}" "${prefix}/${VELBO_DATADIR}/applications/${VELBO_APP_IDENTIFIER}.desktop" @ONLY)
message(STATUS "Installing: ${prefix}/${VELBO_DATADIR}/applications/${VELBO_APP_IDENTIFIER}.desktop")
