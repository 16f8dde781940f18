# r57_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [ENV ...])
# Builds a GoogleTest executable and registers its cases with CTest.
# Labels choose the sanitizer runs in CI:
#   asan  - run under AddressSanitizer+UBSan
#   tsan  - run under ThreadSanitizer (threaded code)
#   e2e   - end to end against the simulated board
#   gui   - needs the Qt program (left out of sanitizer builds)
function(r57_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  r57_warnings(${name})
  set(props LABELS "${T_LABELS}")
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
  # gtest_discover_tests keeps only the first of several labels; set the
  # whole list on the discovered tests (it names their list <name>_TESTS).
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${file} "set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()
