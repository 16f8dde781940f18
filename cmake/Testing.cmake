# r57_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [ENV ...] [RESOURCE_LOCK ...])
# Builds a GoogleTest executable and registers its cases with CTest.
# Labels choose the sanitizer runs in CI:
#   asan  - run under AddressSanitizer+UBSan
#   tsan  - run under ThreadSanitizer (threaded code)
#   e2e   - end to end against the simulated board
#   gui   - needs Qt (offscreen platform); CI runs these under AddressSanitizer
#           too, but not under ThreadSanitizer
# RESOURCE_LOCK names machine-wide resources (udp6011: the fixed discovery
# answer port) so that ctest -j never runs two holders at once.
function(r57_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  r57_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

  # gtest_discover_tests flattens list-valued properties, so the properties
  # are set on the discovered tests (listed in <name>_TESTS) by an include
  # file that ctest runs after discovery.
  set(props "")
  foreach(prop LABELS ENV RESOURCE_LOCK)
    if(T_${prop})
      set(key ${prop})
      if(prop STREQUAL "ENV")
        set(key ENVIRONMENT)
      endif()
      string(APPEND props " ${key} \"${T_${prop}}\"")
    endif()
  endforeach()
  if(props)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${file} "set_tests_properties(\${${name}_TESTS} PROPERTIES${props})\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()
