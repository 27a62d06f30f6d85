# Fails when a source below src/ includes a header of a layer above its own.
#   cmake -DSRC=<repo>/src [-DSTAMP=<file>] -P check_layers.cmake
#
# Layers, lowest first: platform <- controls <- app <- subsystems <- shell.
# The subsystems (params, tables, mbus, image, export) do not include each
# other, except that export may use image. Only src/main.cpp, outside every
# layer, may include anything.

cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "check_layers: pass -DSRC=<source folder>")
endif()

set(rank_platform 0)
set(rank_controls 1)
set(rank_app 2)
set(rank_params 3)
set(rank_tables 3)
set(rank_mbus 3)
set(rank_image 3)
set(rank_export 3)
set(rank_shell 4)
set(allowed_export image)

file(GLOB_RECURSE sources "${SRC}/*.cpp" "${SRC}/*.h" "${SRC}/*.inc")
set(faults "")
foreach(f ${sources})
  file(RELATIVE_PATH rel "${SRC}" "${f}")
  string(REGEX MATCH "^[^/]+" from "${rel}")
  if(from STREQUAL rel OR NOT DEFINED rank_${from})
    continue()  # src/main.cpp and anything outside the layers
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(to STREQUAL target OR NOT DEFINED rank_${to} OR to STREQUAL from)
      continue()  # a file of the same folder or layer
    endif()
    set(ok FALSE)
    if(rank_${to} LESS rank_${from})
      set(ok TRUE)
    elseif(DEFINED allowed_${from} AND to IN_LIST allowed_${from})
      set(ok TRUE)
    endif()
    if(NOT ok)
      string(APPEND faults "  src/${rel}: #include \"${target}\" (${from} may not use ${to})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up the layers or across subsystems:\n${faults}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
