# Read by CTest (see GTestSuites.cmake): registers the tests of one program.
# Set before: lw_target, lw_exe, lw_list, lw_settings (the file that sets
# these), lw_cmake, lw_workdir, lw_env, lw_props, lw_split.
#
# The list file keeps one line per test: its name after "<target>:", a bar,
# and its GoogleTest filter.
if(NOT EXISTS "${lw_exe}")
  add_test("${lw_target}:NOT_BUILT" "${lw_target}")
  return()
endif()
if(NOT EXISTS "${lw_list}" OR "${lw_exe}" IS_NEWER_THAN "${lw_list}" OR "${lw_settings}" IS_NEWER_THAN "${lw_list}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${lw_list}")
  execute_process(
    COMMAND "${lw_cmake}" -E env ${lw_env} QT_QPA_PLATFORM=offscreen "${lw_exe}" --gtest_list_tests
    OUTPUT_VARIABLE lw_out ERROR_VARIABLE lw_err RESULT_VARIABLE lw_rc TIMEOUT 60)
  if(NOT lw_rc EQUAL 0)
    # A program that cannot even list its cases shows up as one failing test.
    add_test("${lw_target}:LIST_FAILED" "${lw_exe}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE "\n" ";" lw_lines "${lw_out}")
  set(lw_entries "")
  set(lw_suite "")
  set(lw_split_here -1)
  # (list(FIND) rather than if(IN_LIST): CTest reads this with the oldest policies.)
  foreach(lw_line IN LISTS lw_lines)
    # Suite lines start in column one and end in a dot (typed suites add a
    # comment); their cases follow, indented (parametrised ones end in
    # "/<Param>" and add a comment).
    if(lw_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(lw_suite "${CMAKE_MATCH_1}")
      list(FIND lw_split "${lw_suite}" lw_split_here)
      if(lw_split_here EQUAL -1)
        list(APPEND lw_entries "${lw_suite}|${lw_suite}.*")
      endif()
    elseif(NOT lw_split_here EQUAL -1 AND lw_line MATCHES "^  ([^ ]+)( .*)?$")
      set(lw_case "${CMAKE_MATCH_1}")
      if(lw_case MATCHES "/([^/]+)$")
        set(lw_entry "${lw_suite}/${CMAKE_MATCH_1}|${lw_suite}.*/${CMAKE_MATCH_1}")
      else()
        set(lw_entry "${lw_suite}.${lw_case}|${lw_suite}.${lw_case}")
      endif()
      list(FIND lw_entries "${lw_entry}" lw_known)
      if(lw_known EQUAL -1)
        list(APPEND lw_entries "${lw_entry}")
      endif()
    endif()
  endforeach()
  string(REPLACE ";" "\n" lw_text "${lw_entries}")
  file(WRITE "${lw_list}" "${lw_text}\n")
endif()
file(STRINGS "${lw_list}" lw_entries)
foreach(lw_entry IN LISTS lw_entries)
  string(FIND "${lw_entry}" "|" lw_bar)
  string(SUBSTRING "${lw_entry}" 0 ${lw_bar} lw_name)
  math(EXPR lw_after "${lw_bar} + 1")
  string(SUBSTRING "${lw_entry}" ${lw_after} -1 lw_filter)
  add_test("${lw_target}:${lw_name}" "${lw_cmake}" -E env ${lw_env} "${lw_exe}" "--gtest_filter=${lw_filter}")
  set_tests_properties("${lw_target}:${lw_name}" PROPERTIES WORKING_DIRECTORY "${lw_workdir}" ${lw_props})
endforeach()
