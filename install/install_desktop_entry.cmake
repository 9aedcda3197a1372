# Installs the desktop entry with the launcher's full path under the prefix being installed to.
# Run by `cmake --install`, with PINWHEEL_DESKTOP_TEMPLATE, PINWHEEL_DESKTOP_STAGED,
# PINWHEEL_BINDIR and PINWHEEL_APPLICATIONS_DIR set.

include("${CMAKE_CURRENT_LIST_DIR}/install_path.cmake")

pinwheel_full_install_path(launcher_dir "${PINWHEEL_BINDIR}")
set(launcher "${launcher_dir}/pinwheel")
# The Exec key doubles a per cent sign (field codes begin with one). A path holding one of the
# characters reserved there is quoted in double quotes, with a backslash before the four
# characters that are special inside them; every backslash of the value is then written twice in
# the file. A plain path, such as /usr/games/pinwheel, stands as it is.
string(REPLACE "%" "%%" exec "${launcher}")
if(launcher MATCHES "[ \t\n\"'\\><~|&;$*?#()`]")
    set(needs_quotes TRUE)
else()
    set(needs_quotes FALSE)
endif()
if(needs_quotes)
    string(REPLACE "\\" "\\\\" exec "${exec}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" PINWHEEL_DESKTOP_EXEC "${exec}")
configure_file("${PINWHEEL_DESKTOP_TEMPLATE}" "${PINWHEEL_DESKTOP_STAGED}" @ONLY)

pinwheel_full_install_path(destination "${PINWHEEL_APPLICATIONS_DIR}")
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${PINWHEEL_DESKTOP_STAGED}")
