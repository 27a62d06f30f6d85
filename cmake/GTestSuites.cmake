# lw_gtest_suites(<target> ENV <var=value...> PROPERTIES <prop value...>
#                 SPLIT <suite...>)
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
# The suites are listed when CTest starts (not while building): the list is
# kept beside the program and read again only when the program, these
# settings or the registering script are newer.
# The tests run in the build's top folder, the folder the compiler ran in, so
# that a source path the compiler wrote relative (ccache's base_dir) resolves.
function(lw_gtest_suites target)
  cmake_parse_arguments(ARG "" "" "ENV;PROPERTIES;SPLIT" ${ARGN})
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
