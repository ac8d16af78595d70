# Run by ctest for each program registered with brask_test_cases (see
# TestCases.cmake), with the brask_case_* values it wrote: lists the
# program's cases, once per build of the program, and adds one test a case.
if(NOT EXISTS "${brask_case_program}")
  add_test("${brask_case_prefix}_NOT_BUILT" "${brask_case_program}")
  return()
endif()

if(NOT EXISTS "${brask_case_list_file}" OR "${brask_case_program}" IS_NEWER_THAN "${brask_case_list_file}"
   OR "${brask_case_include_file}" IS_NEWER_THAN "${brask_case_list_file}")
  execute_process(
    COMMAND "${brask_case_cmake}" -E env ${brask_case_environment}
            "${brask_case_program}" --gtest_list_tests ${brask_case_list_args}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    file(REMOVE "${brask_case_list_file}")
    add_test("${brask_case_prefix}_NOT_LISTED" "${brask_case_program}" --gtest_list_tests ${brask_case_list_args})
    set_tests_properties("${brask_case_prefix}_NOT_LISTED" PROPERTIES ENVIRONMENT "${brask_case_environment}")
    return()
  endif()
  # "Suite." lines, then "  Case" lines; parameters follow as "  # ...".
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(cases "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    if(line MATCHES "^  +([^ ]+)")
      if(suite)
        string(APPEND cases "${suite}${CMAKE_MATCH_1}\n")
      endif()
    elseif(line MATCHES "^([^ ]+\\.)")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${brask_case_list_file}" "${cases}")
endif()

file(STRINGS "${brask_case_list_file}" brask_case_names)
foreach(name IN LISTS brask_case_names)
  set(test "${brask_case_prefix}.${name}")
  add_test("${test}" ${brask_case_launcher} "${brask_case_program}" "--gtest_filter=${name}")
  set_tests_properties("${test}" PROPERTIES
    ENVIRONMENT "${brask_case_environment}"
    TIMEOUT "${brask_case_timeout}"
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(brask_case_labels)
    set_tests_properties("${test}" PROPERTIES LABELS "${brask_case_labels}")
  endif()
  if(brask_case_lock)
    set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${brask_case_lock}")
  endif()
endforeach()
