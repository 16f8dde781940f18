# The program's icon: the SVG drawn at the sizes desktops and window managers
# take as bitmaps. The window carries them (Qt reads no SVG without its svg
# module) and the installation puts them in the icon theme beside the SVG.
set(r57_icon_sizes 16 24 32 48 64 128 256)

function(r57_program_icon target)
  find_program(R57_RSVG_CONVERT rsvg-convert REQUIRED)
  set(svg ${CMAKE_SOURCE_DIR}/packaging/r57software.svg)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
  file(MAKE_DIRECTORY ${dir})
  set(pngs "")
  foreach(size IN LISTS r57_icon_sizes)
    set(png ${dir}/${size}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${R57_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing the ${size} x ${size} icon")
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${R57_APP_ID}.png)
  endforeach()
  qt_add_resources(${target} program_icon PREFIX /icons BASE ${dir} FILES ${pngs})
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${R57_APP_ID}.svg)
  # The desktop matches the window to its entry by this name.
  target_compile_definitions(${target} PRIVATE R57_APP_ID="${R57_APP_ID}")
endfunction()
