# brask_test_cases(<target> [PREFIX <name>] [LAUNCHER <command>...]
#                  [LIST_ARGS <args>...] [ENVIRONMENT <var=value>...]
#                  [LABELS <labels>...] [TIMEOUT <seconds>] [RESOURCE_LOCK <name>])
# Registers each case of a GoogleTest program as a CTest test of its own,
# "<PREFIX>.<Suite>.<Case>" (PREFIX is the target's name by default), so that
# `ctest -j` spreads the cases and a failure names its case. The cases are
# found when ctest runs, from the program's --gtest_list_tests (LIST_ARGS
# added, e.g. a --gtest_filter that leaves cases out), and read again only
# when the program has been built anew. Each case runs as
#   <LAUNCHER...> <program> --gtest_filter=<Suite>.<Case>
# with ENVIRONMENT set; a case that calls GTEST_SKIP counts as skipped. A
# changed registration (other LIST_ARGS, say) lists the cases again too. A
# program that is not built yet, or that cannot list its cases, shows as one
# failing test "<PREFIX>_NOT_BUILT" or "<PREFIX>_NOT_LISTED".
set(BRASK_TEST_CASES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestCasesAdd.cmake)

function(brask_test_cases target)
  cmake_parse_arguments(ARG "" "PREFIX;TIMEOUT;RESOURCE_LOCK" "LAUNCHER;LIST_ARGS;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX ${target})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_PREFIX}_cases_include.cmake)
  # Bracket arguments keep every value as written (semicolons included).
  set(values "")
  foreach(pair
      "program;$<TARGET_FILE:${target}>" "prefix;${ARG_PREFIX}" "timeout;${ARG_TIMEOUT}"
      "lock;${ARG_RESOURCE_LOCK}" "list_file;${CMAKE_CURRENT_BINARY_DIR}/${ARG_PREFIX}_cases.txt"
      "cmake;${CMAKE_COMMAND}" "include_file;${include_file}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    string(APPEND values "set(brask_case_${key} [==[${value}]==])\n")
  endforeach()
  foreach(key LAUNCHER LIST_ARGS ENVIRONMENT LABELS)
    string(TOLOWER ${key} name)
    string(APPEND values "set(brask_case_${name} [==[${ARG_${key}}]==])\n")
  endforeach()
  file(GENERATE OUTPUT ${include_file}
       CONTENT "${values}include([==[${BRASK_TEST_CASES_SCRIPT}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
