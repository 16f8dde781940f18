# The Debian package of the whole installation (cpack -G DEB), built by
# scripts/package.sh. Its dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r57software)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "DARO Glyphboard")
set(CPACK_PACKAGE_CONTACT "R57 Software maintainers <r57software@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "capture whiteboard companion: compose the board's scan with the projected screen")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop companion of a capture whiteboard. It makes the board scan its sheet over the LAN or USB, takes a screenshot of the projector monitor, finds the projected area from four ring marks and lays the screenshot under the handwriting; the result is adjusted, saved as JPEG, PNG or PDF and printed. Also holds r57cli (the same from a terminal), boardsim (a simulated board) and the board library libboardlink.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${R57_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libboardlink's own symbols resolve inside the package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Printing goes through CUPS; the help opens in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, cups-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
