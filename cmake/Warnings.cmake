# Warnings for the project's own targets: call r57_warnings(<target>).
option(R57_WERROR "Treat warnings as errors" OFF)

function(r57_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual)
  # GCC 12 reports an overlapping copy (-Wrestrict) inside the standard
  # library for "literal" + std::string once it inlines in optimised builds
  # (GCC bug 105651, fixed in GCC 13). Real overlaps are left to the
  # AddressSanitizer runs.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
  if(R57_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
