# lw_gtest_suites(<target> ENV <var=value...> PROPERTIES <prop value...>
#                 SPLIT <suite...> LAUNCHER <command...> GROUP <n>)
#
# Registers one CTest test per GoogleTest suite of <target> (named
# "<target>:<Suite>", run with --gtest_filter=<Suite>.*). Starting a sanitizer
# build of a Qt test program costs about a CPU second, far more than most of
# its cases, so one process per suite instead of one per case keeps the whole
# run short while a failure still names its suite (and the output its case).
#
# A suite named in SPLIT that would run too long as one test is registered in
# parts instead: a parametrised suite one test per parameter
# ("<target>:<Suite>/<Param>", --gtest_filter=<Suite>.*/<Param>), any other
# one test per case ("<target>:<Suite>.<Case>").
#
# GROUP <n> runs up to n suites in a row as one test ("<target>:<First>..<Last>",
# one process): a program's start under the sanitizers costs more than most of
# its suites, so a program of many short suites runs in a few processes. A
# failure names its case in the output; split suites stay one test a part.
#
# LAUNCHER, where given, is a command each test runs the program through (its
# arguments follow), e.g. a script that gives the program an X server of its own.
#
# The suites are listed when CTest starts (not while building): the list is
# kept beside the program and read again only when the program, these
# settings or the registering script are newer.
# The tests run in the build's top folder, the folder the compiler ran in, so
# that a source path the compiler wrote relative (ccache's base_dir) resolves.
function(lw_gtest_suites target)
  cmake_parse_arguments(ARG "" "GROUP" "ENV;PROPERTIES;SPLIT;LAUNCHER" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")

  set(values "")
  foreach(v ${ARG_ENV})
    string(APPEND values " [==[${v}]==]")
  endforeach()
  set(content "set(lw_env${values})\n")
  set(values "")
  foreach(v ${ARG_PROPERTIES})
    string(APPEND values " [==[${v}]==]")
  endforeach()
  string(APPEND content "set(lw_props${values})\n")
  set(values "")
  foreach(v ${ARG_SPLIT})
    string(APPEND values " [==[${v}]==]")
  endforeach()
  string(APPEND content "set(lw_split${values})\n")
  set(values "")
  foreach(v ${ARG_LAUNCHER})
    string(APPEND values " [==[${v}]==]")
  endforeach()
  string(APPEND content "set(lw_launcher${values})\n")
  string(APPEND content "set(lw_group [==[${ARG_GROUP}]==])\n")

  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(lw_target [==[${target}]==])
set(lw_exe [==[$<TARGET_FILE:${target}>]==])
set(lw_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_ctest_entries.txt]==])
set(lw_settings [==[${include_file}]==])
set(lw_cmake [==[${CMAKE_COMMAND}]==])
set(lw_workdir [==[${CMAKE_BINARY_DIR}]==])
${content}include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuitesRegister.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
