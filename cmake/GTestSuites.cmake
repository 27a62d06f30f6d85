# lw_gtest_suites(<target> ENV <var=value...> PROPERTIES <prop value...>)
#
# Registers one CTest test per GoogleTest suite of <target> (named
# "<target>:<Suite>", run with --gtest_filter=<Suite>.*). Starting a sanitizer
# build of a Qt test program costs about a CPU second, far more than most of
# its cases, so one process per suite instead of one per case keeps the whole
# run short while a failure still names its suite (and the output its case).
#
# The suites are listed when CTest starts (not while building): the list is
# kept beside the program and read again only when the program is newer.
# The tests run in the build's top folder, the folder the compiler ran in, so
# that a source path the compiler wrote relative (ccache's base_dir) resolves.
function(lw_gtest_suites target)
  cmake_parse_arguments(ARG "" "" "ENV;PROPERTIES" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt")

  set(env_args "")
  foreach(e ${ARG_ENV})
    string(APPEND env_args " [==[${e}]==]")
  endforeach()
  set(prop_args "")
  foreach(p ${ARG_PROPERTIES})
    string(APPEND prop_args " [==[${p}]==]")
  endforeach()

  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(lw_exe [==[$<TARGET_FILE:${target}>]==])
set(lw_list [==[${list_file}]==])
if(NOT EXISTS \"\${lw_exe}\")
  add_test([==[${target}:NOT_BUILT]==] [==[${target}]==])
  return()
endif()
if(NOT EXISTS \"\${lw_list}\" OR \"\${lw_exe}\" IS_NEWER_THAN \"\${lw_list}\")
  execute_process(
    COMMAND [==[${CMAKE_COMMAND}]==] -E env${env_args} QT_QPA_PLATFORM=offscreen \"\${lw_exe}\" --gtest_list_tests
    OUTPUT_VARIABLE lw_out ERROR_VARIABLE lw_err RESULT_VARIABLE lw_rc TIMEOUT 60)
  if(NOT lw_rc EQUAL 0)
    # A program that cannot even list its cases shows up as one failing test.
    add_test([==[${target}:LIST_FAILED]==] \"\${lw_exe}\" --gtest_list_tests)
    return()
  endif()
  string(REPLACE \"\\n\" \";\" lw_lines \"\${lw_out}\")
  set(lw_suites \"\")
  foreach(lw_line IN LISTS lw_lines)
    # Suite lines start in column one and end in a dot (typed suites add a comment).
    if(lw_line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
      list(APPEND lw_suites \"\${CMAKE_MATCH_1}\")
    endif()
  endforeach()
  string(REPLACE \";\" \"\\n\" lw_text \"\${lw_suites}\")
  file(WRITE \"\${lw_list}\" \"\${lw_text}\\n\")
endif()
file(STRINGS \"\${lw_list}\" lw_suites)
foreach(lw_suite IN LISTS lw_suites)
  add_test(\"${target}:\${lw_suite}\" [==[${CMAKE_COMMAND}]==] -E env${env_args} \"\${lw_exe}\" \"--gtest_filter=\${lw_suite}.*\")
  set_tests_properties(\"${target}:\${lw_suite}\" PROPERTIES WORKING_DIRECTORY [==[${CMAKE_BINARY_DIR}]==]${prop_args})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
