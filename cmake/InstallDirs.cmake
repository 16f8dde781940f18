# Where an installation puts things (GNUInstallDirs), and the names the
# installed files share. Included before the targets: the program finds its
# installed data relative to its own folder.
include(GNUInstallDirs)

# The desktop entry, icon and metainfo are named after this id.
set(R57_APP_ID "com.daroglyphboard.r57software")
# <datadir>/r57software holds the user guide (help/) and its screenshots.
set(R57_DATA_SUBDIR "r57software")
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE r57_bindir)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE r57_datadir)
file(RELATIVE_PATH R57_DATA_FROM_BINDIR "${r57_bindir}" "${r57_datadir}/${R57_DATA_SUBDIR}")
# <libdir>/r57software holds r57cli's Qt module, which r57cli finds relative
# to its own folder.
set(R57_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/r57software")
cmake_path(ABSOLUTE_PATH R57_PRIVATE_LIBDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE r57_private_libdir)
file(RELATIVE_PATH R57_PRIVATE_LIBDIR_FROM_BINDIR "${r57_bindir}" "${r57_private_libdir}")
