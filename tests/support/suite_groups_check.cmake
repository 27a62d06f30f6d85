# Checks how the test programs' suites become CTest tests
# (cmake/GTestSuitesRegister.cmake), with a program that only lists its cases:
# suites in a row grouped up to the group size, a split suite one test a part
# and never grouped, the group before it closed, and every suite of the list in
# exactly one test.
#
#   cmake -DREGISTER=<GTestSuitesRegister.cmake> -DWORK=<folder> -P suite_groups_check.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(listing "S01.\n  A\n  B\nS02.\n  A\nS03.\n  A\nS04.\n  A\nS05.\n  A\nS06.\n  A\nS07.\n  A\nS08.\n  A\n")
string(APPEND listing "S09.\n  A\nS10.\n  A\nBig.\n  CaseA\n  CaseB\nInst/Par.\n  Case/0  # GetParam() = 1\n")
string(APPEND listing "  Case/1  # GetParam() = 2\n  Other/0  # GetParam() = 1\nAfter.\n  A\n")
string(APPEND listing "Typed/0.  # TypeParam = int\n  A\nLast.\n  A\n")
file(WRITE "${WORK}/listing.txt" "${listing}")
file(WRITE "${WORK}/program" "#!/bin/sh\ncat '${WORK}/listing.txt'\n")
file(CHMOD "${WORK}/program" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(registered "")
function(add_test name)
  set(args "${ARGN}")
  list(FILTER args INCLUDE REGEX "^--gtest_filter=")
  string(REPLACE "--gtest_filter=" "" filter "${args}")
  set(registered "${registered}${name} ${filter}\n" PARENT_SCOPE)
endfunction()
function(set_tests_properties)
endfunction()

set(failures 0)
macro(expect_registered group expected)
  set(registered "")
  set(lw_target prog)
  set(lw_exe "${WORK}/program")
  set(lw_list "${WORK}/entries_${group}.txt")
  set(lw_settings "${WORK}/settings.cmake")
  file(WRITE "${lw_settings}" "")
  set(lw_cmake "${CMAKE_COMMAND}")
  set(lw_workdir "${WORK}")
  set(lw_env "")
  set(lw_props "")
  set(lw_split Big Inst/Par)
  set(lw_launcher "")
  set(lw_group ${group})
  include("${REGISTER}")
  if(NOT registered STREQUAL "${expected}")
    message(SEND_ERROR "group ${group}: registered\n${registered}expected\n${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
  # Every suite of the listing runs in exactly one test.
  foreach(suite S01 S02 S03 S04 S05 S06 S07 S08 S09 S10 After Typed/0 Last)
    string(REGEX MATCHALL "(^|[ :])${suite}\\.\\*" found "${registered}")
    list(LENGTH found times)
    if(NOT times EQUAL 1)
      message(SEND_ERROR "group ${group}: suite ${suite} runs in ${times} tests")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endmacro()

set(split_tests "prog:Big.CaseA Big.CaseA\nprog:Big.CaseB Big.CaseB\nprog:Inst/Par/0 Inst/Par.*/0\n")
string(APPEND split_tests "prog:Inst/Par/1 Inst/Par.*/1\n")

expect_registered(8
  "prog:S01..S08 S01.*:S02.*:S03.*:S04.*:S05.*:S06.*:S07.*:S08.*\nprog:S09..S10 S09.*:S10.*\n${split_tests}prog:After..Last After.*:Typed/0.*:Last.*\n")
expect_registered(1
  "prog:S01 S01.*\nprog:S02 S02.*\nprog:S03 S03.*\nprog:S04 S04.*\nprog:S05 S05.*\nprog:S06 S06.*\nprog:S07 S07.*\nprog:S08 S08.*\nprog:S09 S09.*\nprog:S10 S10.*\n${split_tests}prog:After After.*\nprog:Typed/0 Typed/0.*\nprog:Last Last.*\n")
# Without a group size (the display and thread-stress programs): one suite a test.
expect_registered(""
  "prog:S01 S01.*\nprog:S02 S02.*\nprog:S03 S03.*\nprog:S04 S04.*\nprog:S05 S05.*\nprog:S06 S06.*\nprog:S07 S07.*\nprog:S08 S08.*\nprog:S09 S09.*\nprog:S10 S10.*\n${split_tests}prog:After After.*\nprog:Typed/0 Typed/0.*\nprog:Last Last.*\n")
expect_registered(3
  "prog:S01..S03 S01.*:S02.*:S03.*\nprog:S04..S06 S04.*:S05.*:S06.*\nprog:S07..S09 S07.*:S08.*:S09.*\nprog:S10 S10.*\n${split_tests}prog:After..Last After.*:Typed/0.*:Last.*\n")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
message(STATUS "suite groups: all checks passed")
