# r57_public_folder(<target> <spelling>)
# Exports the calling folder, and nothing else, to the target's users as
# "<spelling>/...": a build-tree include root holds one link named <spelling>
# to the folder. A header of a library the code does not link, or a spelling
# other than the one chosen, then fails to compile.
function(r57_public_folder target spelling)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${spelling} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
