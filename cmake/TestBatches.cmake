# TestBatches.cmake: read by CTest before it runs the tests (see vt_tests with VT_TEST_BATCHES).
# Lists the tests of one test program and registers them in batches: each batch is one CTest
# test that runs a few of the program's tests in one process (--gtest_filter), so the suite
# starts a process per batch instead of one per test. Tests named SOLO get a batch of their own.
# The list is remade only when the program is newer than it.
#
# Expects: VT_EXE (the test program), VT_PREFIX (the name batches start with), VT_WORKDIR,
# VT_ENV (the environment list), VT_SOLO (full test names to run alone), VT_BATCH (tests per
# batch), VT_LIST (the file holding the registrations).
if(NOT EXISTS "${VT_LIST}" OR "${VT_EXE}" IS_NEWER_THAN "${VT_LIST}")
  # The listing's limit is a guard against a hang (testing/Guard.h): a loaded machine or the
  # sanitizers may make it slow, and VT_TEST_GUARD_FACTOR multiplies it.
  set(guard 120)
  if("$ENV{VT_TEST_GUARD_FACTOR}" MATCHES "^[1-9][0-9]*$")
    math(EXPR guard "120 * $ENV{VT_TEST_GUARD_FACTOR}")
  endif()
  execute_process(COMMAND "${VT_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${VT_WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE rc TIMEOUT ${guard})
  set(out "")
  if(NOT rc EQUAL 0)
    # A program that cannot list its tests fails as one test that shows why.
    string(APPEND out "add_test([==[${VT_PREFIX}.listing]==] [==[${VT_EXE}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${VT_PREFIX}.listing]==] PROPERTIES WORKING_DIRECTORY [==[${VT_WORKDIR}]==] ENVIRONMENT [==[${VT_ENV}]==])\n")
  else()
    # Comments (type and value parameters) go first: they may hold any character.
    string(REGEX REPLACE "[ \t]+#[^\n]*" "" listing "${listing}")
    string(REPLACE ";" "" listing "${listing}")
    string(REPLACE "[" "" listing "${listing}")
    string(REPLACE "]" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    set(batches "")
    set(current "")
    set(count 0)
    set(index 0)
    macro(vt_flush_batch)
      if(count GREATER 0)
        math(EXPR index "${index} + 1")
        list(GET current 0 first)
        string(REGEX REPLACE "\\..*" "" first_suite "${first}")
        list(JOIN current ":" filter)
        if(index LESS 10)
          set(number "0${index}")
        else()
          set(number "${index}")
        endif()
        set(name "${VT_PREFIX}.${number}.${first_suite}")
        string(APPEND out "add_test([==[${name}]==] [==[${VT_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${VT_WORKDIR}]==] ENVIRONMENT [==[${VT_ENV}]==])\n")
        set(current "")
        set(count 0)
      endif()
    endmacro()
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ \t].*)\\.$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^[ \t]+([^ \t]+)$" AND NOT suite STREQUAL "")
        set(test "${CMAKE_MATCH_1}")
        if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
          continue()
        endif()
        set(full "${suite}.${test}")
        list(FIND VT_SOLO "${full}" solo)
        if(solo GREATER -1)
          vt_flush_batch()
          list(APPEND current "${full}")
          set(count 1)
          vt_flush_batch()
        else()
          list(APPEND current "${full}")
          math(EXPR count "${count} + 1")
          if(count GREATER_EQUAL VT_BATCH)
            vt_flush_batch()
          endif()
        endif()
      endif()
    endforeach()
    vt_flush_batch()
  endif()
  file(WRITE "${VT_LIST}" "${out}")
endif()
include("${VT_LIST}")
