# pinwheel_full_install_path(VARIABLE DIR): DIR as an absolute path, under the install prefix
# where it is relative. Used when configuring and again by the install-time scripts, which see
# the prefix `cmake --install` was given.
function(pinwheel_full_install_path variable dir)
    if(IS_ABSOLUTE "${dir}")
        set(${variable} "${dir}" PARENT_SCOPE)
    else()
        set(${variable} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()
