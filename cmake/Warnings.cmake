# Warnings for the project's own targets: call r57_warnings(<target>).
option(R57_WERROR "Treat warnings as errors" OFF)

function(r57_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  if(R57_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
