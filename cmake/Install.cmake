# What `cmake --install` puts where (GNUInstallDirs), the desktop files,
# the generated man pages and completion, and the Debian package (CPack).
# Included after the targets.
set(r57_pack ${CMAKE_SOURCE_DIR}/packaging)
set(r57_gen ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${r57_gen})

# A prefix other than /usr is not on the loader's path: the programs find the
# library relative to themselves there.
set(r57_rpath "")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  file(RELATIVE_PATH r57_lib_from_bin "${r57_bindir}"
       "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
  set(r57_rpath "$ORIGIN/${r57_lib_from_bin}")
endif()

set(r57_programs r57cli boardsim)
if(TARGET r57software)
  list(APPEND r57_programs r57software)
endif()
foreach(program IN LISTS r57_programs)
  set_property(TARGET ${program} PROPERTY INSTALL_RPATH "${r57_rpath}")
endforeach()
install(TARGETS ${r57_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# r57cli's Qt module, in the package's private folder (not on the loader's
# path): r57cli loads it by its place relative to itself.
if(TARGET r57cli_qt)
  install(TARGETS r57cli_qt LIBRARY DESTINATION ${R57_PRIVATE_LIBDIR})
endif()

# The library: libboardlink.so.N (SONAME) and its development files.
install(TARGETS boardlink LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/boardlink/include/boardlink.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Relative to ${prefix} where the folders are, so that the file can move.
foreach(dir LIBDIR INCLUDEDIR)
  string(TOLOWER ${dir} name)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(r57_pc_${name} "${CMAKE_INSTALL_${dir}}")
  else()
    set(r57_pc_${name} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${r57_pack}/boardlink.pc.in ${r57_gen}/boardlink.pc @ONLY)
install(FILES ${r57_gen}/boardlink.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The user guide and the screenshots it shows, where the help button looks:
# <datadir>/r57software/help/index.html, and beside the program in the build
# tree (help/index.html) so that the button works there too.
set(r57_data_dir ${CMAKE_INSTALL_DATADIR}/${R57_DATA_SUBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide/ DESTINATION ${r57_data_dir}/help)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots/ DESTINATION ${r57_data_dir}/screenshots)
if(TARGET r57software)
  add_custom_target(r57_guide_beside_program
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/docs/guide
            $<TARGET_FILE_DIR:r57software>/help
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/docs/screenshots
            $<TARGET_FILE_DIR:r57software>/screenshots
    COMMENT "Copying the user guide beside r57software")
  add_dependencies(r57software r57_guide_beside_program)
endif()

# Desktop entry and AppStream metainfo, named after the application id (the
# icon is installed with the program: cmake/ProgramIcon.cmake).
set(R57_PROJECT_URL "https://example.org/r57software" CACHE STRING
    "Where the project is published; the metainfo's screenshots are under <url>/docs/screenshots")
set(R57_BOARDLINK_SOVERSION ${PROJECT_VERSION_MAJOR})
# The release date of the version: today, or SOURCE_DATE_EPOCH's day.
string(TIMESTAMP R57_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${r57_pack}/r57software.desktop.in ${r57_gen}/${R57_APP_ID}.desktop @ONLY)
configure_file(${r57_pack}/r57software.metainfo.xml.in ${r57_gen}/${R57_APP_ID}.metainfo.xml
               @ONLY)
# The session bus's activation file: a call to the program's name starts it.
set(R57_SERVICE_EXEC "${r57_bindir}/r57software")
configure_file(${r57_pack}/r57software.service.in ${r57_gen}/${R57_APP_ID}.service @ONLY)
if(TARGET r57software)
  install(FILES ${r57_gen}/${R57_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${r57_gen}/${R57_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${r57_gen}/${R57_APP_ID}.service
          DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
endif()

# Man pages and the bash completion, generated from the programs' own --help.
find_program(R57_HELP2MAN help2man REQUIRED)
set(r57_man_pages "")
set(r57_man_page_list "r57cli|drive a capture whiteboard and compose its images from a terminal"
                      "boardsim|a simulated capture whiteboard for trying the program without one")
if(TARGET r57software)
  list(APPEND r57_man_page_list
       "r57software|capture the handwriting on a whiteboard together with the projected screen")
endif()
foreach(page IN LISTS r57_man_page_list)
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 program)
  list(GET page 1 summary)
  add_custom_command(
    OUTPUT ${r57_gen}/${program}.1.gz
    COMMAND ${r57_pack}/man_page.sh $<TARGET_FILE:${program}> ${PROJECT_VERSION} "${summary}"
            ${r57_gen}/${program}.1.gz
    DEPENDS ${program} ${r57_pack}/man_page.sh
    COMMENT "Writing the man page of ${program} from its --help")
  list(APPEND r57_man_pages ${r57_gen}/${program}.1.gz)
endforeach()
add_custom_command(
  OUTPUT ${r57_gen}/r57cli.bash
  COMMAND ${r57_pack}/bash_completion.sh $<TARGET_FILE:r57cli> ${r57_gen}/r57cli.bash
  DEPENDS r57cli ${r57_pack}/bash_completion.sh
  COMMENT "Writing the bash completion of r57cli from its --help")
add_custom_target(r57_generated_docs ALL DEPENDS ${r57_man_pages} ${r57_gen}/r57cli.bash)
install(FILES ${r57_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${r57_gen}/r57cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME r57cli)

include(Package)
