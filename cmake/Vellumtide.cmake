# Helpers shared by every folder: one static library per folder, one GoogleTest executable
# per folder's tests/, one benchmark executable per folder's bench/.

# The factor of the guards against a hang (testing/Guard.h) as the build is configured:
# VT_TEST_GUARD_FACTOR, a whole number, 1 when unset. The limits CMake writes into the tests (a
# test's own CTest limit, the time a test program's listing may take) are such guards and are
# multiplied by it; scripts/test.sh multiplies the limit of the other tests when they run.
set(VT_GUARD_FACTOR 1)
if("$ENV{VT_TEST_GUARD_FACTOR}" MATCHES "^[1-9][0-9]*$")
  set(VT_GUARD_FACTOR "$ENV{VT_TEST_GUARD_FACTOR}")
endif()

# vt_test_guard(<out> <seconds>): <seconds> times the guard factor, into <out>.
function(vt_test_guard out seconds)
  math(EXPR value "${seconds} * ${VT_GUARD_FACTOR}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# vt_library(<target> [DEPS <libs>...] [PRIVATE_DEPS <libs>...])
# Builds every .cpp directly in the current folder into a static library named <target>.
function(vt_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# vt_shared_platform_library(<target> [DEPS <libs>...] [PRIVATE_DEPS <libs>...])
# For a stand-in that keeps process-wide state (registry, windows and message queues, class
# and object tables, resources, the UI layer): its .cpp files are compiled once and linked
# into the one shared library vtplatform (libvtplatform.so, made in platform/), and <target>
# is the name that programs, modules and tests link to reach it. So a program and every module
# it loads share one copy of that state. Other stand-ins named in DEPS are reached through
# vtplatform as well; only outside libraries are compiled against directly.
function(vt_shared_platform_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(outside ${A_DEPS})
  list(FILTER outside EXCLUDE REGEX "^vt_platform_")
  add_library(${target}_objects OBJECT ${srcs})
  target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target}_objects PUBLIC ${outside} PRIVATE ${A_PRIVATE_DEPS})
  target_link_libraries(vtplatform PRIVATE ${target}_objects)
  target_link_libraries(vtplatform PUBLIC ${outside})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE vtplatform ${A_DEPS})
endfunction()

# vt_tests(<target> [DIR <folder>] [DEPS <libs>...] [SOLO <Suite.Test>...])
# Builds tests/*_test.cpp (or <folder>/*.cpp) of the current folder into <target>_tests and registers its tests
# with CTest: every test case as a CTest test of its own, or with VT_TEST_BATCHES a few test
# cases per CTest test, run in one process (fewer process starts: the suite runs in a fraction
# of the time, most of a short test's time being the start of a process). SOLO names test cases
# that must have a process to themselves (they check what happens once per process).
function(vt_tests target)
  if(NOT VT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "DIR" "DEPS;SOLO" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target}_tests ${srcs})
  target_link_libraries(${target}_tests PRIVATE ${target} ${A_DEPS} vt_testing GTest::gtest GTest::gmock)
  # The GoogleTest headers dominate the compile time of every test file: compile them once.
  target_precompile_headers(${target}_tests PRIVATE <gtest/gtest.h> <string> <vector>)
  set(env "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "VT_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(VT_TEST_BATCHES)
    # The tests are listed when CTest runs (the program may have changed since configuring).
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_batches_include.cmake)
    string(CONCAT content
      "set(VT_EXE [==[$<TARGET_FILE:${target}_tests>]==])\n"
      "set(VT_PREFIX ${target}_tests)\n"
      "set(VT_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
      "set(VT_ENV [==[${env}]==])\n"
      "set(VT_SOLO [==[${A_SOLO}]==])\n"
      "set(VT_BATCH ${VT_TEST_BATCH_SIZE})\n"
      "set(VT_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_batches.cmake]==])\n"
      "include([==[${PROJECT_SOURCE_DIR}/cmake/TestBatches.cmake]==])\n")
    file(GENERATE OUTPUT ${script} CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    return()
  endif()
  # Listing a test program's tests can take more than the default 5 s on a loaded machine or
  # under the sanitizers; a slow listing must not fail the run: its limit is a guard.
  vt_test_guard(listing 120)
  gtest_discover_tests(${target}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${listing}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The discovered tests get their environment from a script CTest reads after discovery:
  # ENVIRONMENT is a list, and a list given through gtest_discover_tests' PROPERTIES is flattened
  # into separate arguments (only the first setting would survive).
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_environment.cmake)
  file(WRITE ${script} "if(${target}_tests_TESTS)\n"
    "  set_tests_properties(\${${target}_tests_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# vt_bench(<target> [DEPS <libs>...])
# Builds bench/*.cpp of the current folder into <target>_bench (run by hand).
function(vt_bench target)
  if(NOT VT_BUILD_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target}_bench ${srcs})
  target_link_libraries(${target}_bench PRIVATE ${target} ${A_DEPS} benchmark::benchmark)
endfunction()

# Fuzz targets. Under clang (with its libFuzzer runtime) each fuzz/<Name>_fuzz.cpp becomes the
# fuzzer <Name>_fuzz, built with address and undefined-behaviour checks (scripts/fuzz.sh builds
# and runs one); under any compiler its seeds in fuzz/corpus/<Name>/ are replayed by the test
# <Name>_fuzz_replay.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  check_cxx_source_compiles(
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
    VT_FUZZ_SUPPORTED)
  unset(CMAKE_REQUIRED_FLAGS)
endif()

# vt_fuzz(<target> [DEPS <libs>...])
function(vt_fuzz target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" base ${name})
    if(VT_BUILD_TESTS)
      add_executable(${name}_replay ${src} ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay.cpp)
      target_compile_definitions(${name}_replay PRIVATE VT_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${base}")
      target_link_libraries(${name}_replay PRIVATE ${target} ${A_DEPS} GTest::gtest GTest::gtest_main)
      add_test(NAME ${name}_replay COMMAND ${name}_replay)
      set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endif()
    if(VT_FUZZ_SUPPORTED)
      add_executable(${name} ${src})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(${name} PRIVATE ${target} ${A_DEPS})
    endif()
  endforeach()
endfunction()

# Programs and what they ship. The build tree is laid out as an installed prefix is:
# programs in <build>/bin, shipped files in <build>/share/vellumtide, so that a program finds
# its files beside itself (../share/vellumtide) wherever it runs from. `cmake --install`
# copies the same set into <prefix>/bin and <prefix>/share/vellumtide.
set(VT_SHARE_DIR share/vellumtide)
if(NOT TARGET vt_programs)
  add_custom_target(vt_programs)
endif()

# vt_program(<target> <sources>... [DEPS <libs>...])
# A program users start: built into <build>/bin, installed into <prefix>/bin, and part of the
# vt_programs target (what scripts/run.sh builds).
function(vt_program target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${target} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    INSTALL_RPATH "$ORIGIN/../lib")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  add_dependencies(vt_programs ${target})
endfunction()

# vt_share(<subfolder> <files>...)
# Files the programs ship: copied into <build>/share/vellumtide/<subfolder> (at configure
# time, and again whenever one changes) and installed into <prefix>/share/vellumtide/<subfolder>.
# "." puts them in share/vellumtide itself.
function(vt_share sub)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    get_filename_component(name ${f} NAME)
    configure_file(${abs} ${PROJECT_BINARY_DIR}/${VT_SHARE_DIR}/${sub}/${name} COPYONLY)
  endforeach()
  install(FILES ${ARGN} DESTINATION ${VT_SHARE_DIR}/${sub})
endfunction()
