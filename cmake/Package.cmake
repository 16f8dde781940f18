# The Debian package of the whole installation (cpack -G DEB), built by
# scripts/package.sh. Its dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r57software)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "DARO Glyphboard")
set(CPACK_PACKAGE_CONTACT "R57 Software maintainers <r57software@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "capture whiteboard companion: compose the board's scan with the projected screen")
# Lines of at most 80 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The desktop companion of a capture whiteboard. It makes the board scan its\n"
  "sheet over the LAN or USB, takes a screenshot of the projector monitor, finds\n"
  "the projected area from four ring marks and lays the screenshot under the\n"
  "handwriting; the result is adjusted, saved as JPEG, PNG or PDF and printed.\n"
  "Also holds r57cli (the same from a terminal), boardsim (a simulated board) and\n"
  "the board library libboardlink.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${R57_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libboardlink's own symbols resolve inside the package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The loader's cache is refreshed by dpkg's ldconfig trigger; the scripts given
# here stand in for the ldconfig calls CPack would write.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/deb/triggers
    ${CMAKE_SOURCE_DIR}/packaging/deb/postinst ${CMAKE_SOURCE_DIR}/packaging/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The text recognition reads English unless the settings choose another language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng")
# Printing goes through CUPS; the help opens in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, cups-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
