# brask_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# One static library from every .cpp in the calling folder; the repository root
# is the include root, so headers are included as "platform/rtl/Exceptions.h".
# DEPS are the libraries of the layers below that its headers use; the
# system's libraries (Qt, SDL2, FluidSynth) are PRIVATE_DEPS of the platform
# library that wraps them, so no layer above sees their headers. The root
# itself would let any file include any other: tools/check-layers (run by
# tools/test and as the test layer_check) keeps includes to the layers.
function(brask_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestCases.cmake)

# brask_test(<name> [DEPS <targets>...])
# One GoogleTest program from every *_test.cpp in the calling folder, each of
# its cases a CTest test of its own ("<name>.<Suite>.<Case>"). Tests run
# headless: Qt offscreen, SDL dummy audio.
function(brask_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  brask_test_cases(${name}
    ENVIRONMENT QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
                UBSAN_OPTIONS=print_stacktrace=1
    TIMEOUT 600)
endfunction()

# brask_fuzzer(<name> <source> [DEPS <targets>...])
function(brask_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
