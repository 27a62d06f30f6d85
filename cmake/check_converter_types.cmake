# Fails when a source below src/ compares a converter type with a bare number
# or switches on one with numeric case labels; the models have names
# (app/converter_types.h) and the groups of models named helpers.
#   cmake -DSRC=<repo>/src [-DSTAMP=<file>] -P check_converter_types.cmake
#
# A converter type is a name spelled Converter_Type, converterType or
# ConverterType (with any object or member prefix). app/converter_types.h,
# which defines the numbers, is the only file allowed to hold them.

cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "check_converter_types: pass -DSRC=<source folder>")
endif()

set(type_name "([Cc]onverter_?[Tt]ype)")
set(number "[0-9]+")
# A converter type on either side of a comparison with a number.
set(compare_after "${type_name}[ \t]*(==|!=|<=|>=|<|>)[ \t]*${number}")
set(compare_before "${number}[ \t]*(==|!=|<=|>=|<|>)[ \t]*[A-Za-z_.>()-]*${type_name}")
set(switch_on "switch[ \t]*\\([^)]*${type_name}[ \t]*\\)")

file(GLOB_RECURSE sources "${SRC}/*.cpp" "${SRC}/*.h" "${SRC}/*.inc")
set(faults "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SRC}" "${f}")
  if(rel STREQUAL "app/converter_types.h")
    continue()
  endif()
  # Only the lines that name a converter type can compare one.
  file(STRINGS "${f}" lines REGEX "${type_name}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${compare_after}" OR code MATCHES "${compare_before}")
      string(STRIP "${line}" shown)
      string(APPEND faults "  src/${rel}: ${shown}\n")
    endif()
  endforeach()
  if(NOT lines MATCHES "${switch_on}")
    continue()
  endif()
  # The case labels of a switch on a converter type, up to its closing brace.
  file(STRINGS "${f}" lines)
  set(in_switch FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(NOT in_switch AND code MATCHES "${switch_on}")
      set(in_switch TRUE)
      set(opened FALSE)
      set(depth 0)
    endif()
    if(NOT in_switch)
      continue()
    endif()
    if(code MATCHES "case[ \t]+${number}[ \t]*:")
      string(STRIP "${line}" shown)
      string(APPEND faults "  src/${rel}: ${shown}\n")
    endif()
    string(REGEX REPLACE "[^{]" "" opens "${code}")
    string(REGEX REPLACE "[^}]" "" closes "${code}")
    string(LENGTH "${opens}" o)
    string(LENGTH "${closes}" c)
    math(EXPR depth "${depth} + ${o} - ${c}")
    if(o GREATER 0)
      set(opened TRUE)
    endif()
    if(opened AND depth LESS_EQUAL 0)
      set(in_switch FALSE)
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Converter types compared with bare numbers (use the names in app/converter_types.h):\n${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
