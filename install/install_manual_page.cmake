# Installs the manual page with the folders the game is installed to under the prefix being
# installed to. Run by `cmake --install`, with PINWHEEL_MANUAL_TEMPLATE, PINWHEEL_MANUAL_STAGED,
# PROJECT_VERSION, PINWHEEL_SHARE_DIR, PINWHEEL_PROGRAM_DIR and PINWHEEL_MANUAL_DIR set.

include("${CMAKE_CURRENT_LIST_DIR}/install_path.cmake")

pinwheel_full_install_path(share_dir "${PINWHEEL_SHARE_DIR}")
pinwheel_full_install_path(PINWHEEL_MAN_PROGRAM_DIR "${PINWHEEL_PROGRAM_DIR}")
set(PINWHEEL_MAN_DATA_DIR "${share_dir}/data")
configure_file("${PINWHEEL_MANUAL_TEMPLATE}" "${PINWHEEL_MANUAL_STAGED}" @ONLY)

pinwheel_full_install_path(destination "${PINWHEEL_MANUAL_DIR}")
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${PINWHEEL_MANUAL_STAGED}")
