# Fails when a source below src/ includes a header of a layer above its own.
#   cmake -DSRC=<repo>/src [-DSTAMP=<file>] -P check_layers.cmake
#
# Layers, lowest first: platform <- controls <- app <- subsystems <- shell.
# The subsystems (params, tables, mbus, image, export) do not include each
# other, except that export may use image. Only src/main.cpp, outside every
# layer, may include anything.
#
# Inside src/controls the folders rank the same way, lowest first:
#   0  the files directly in src/controls (sort_direction.h)
#   1  style, html, button       (the looks, the mini-HTML renderer, the push button)
#   2  grid, tree, pagecontrol   (the large controls, beside each other)
#   3  editors                   (the drop-down edit controls; the grid drop-down shows a grid)
#   4  cell_editors              (the grid's cell editors that wrap editor controls; they
#                                 reach the grid through its cell editor registry)
# A folder may include its own files and those of lower ranks; an include
# up, or sideways into another folder of the same rank, is refused.
#
# Inside a folder of src/controls, subfolders are ranked only where a
# direction is real. The drop-down editors: the framework (dropdown) lies
# below the editors built on it; the pickers and the grid drop-down use the
# lists and the clock. The tree: its class headers at the top and its core
# are used by every concern, but painting and the header never reach into
# input (keys, mouse, selection, editing), and painting never into exchange
# (clipboard, drag and drop, streams, export).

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

set(controls_rank_ 0)
set(controls_rank_style 1)
set(controls_rank_html 1)
set(controls_rank_button 1)
set(controls_rank_grid 2)
set(controls_rank_tree 2)
set(controls_rank_pagecontrol 2)
set(controls_rank_editors 3)
set(controls_rank_cell_editors 4)

# Subfolder ranks of controls/editors (a lower rank is used by a higher one;
# the same rank sideways is refused). Files at the folder's top have no rank.
set(controls_editors_rank_dropdown 0)
set(controls_editors_rank_lists 1)
set(controls_editors_rank_clocks 1)
set(controls_editors_rank_calculator 1)
set(controls_editors_rank_edits 1)
set(controls_editors_rank_pickers 2)
set(controls_editors_rank_grid_dropdown 2)
# Subfolders of controls/tree that must not include the ones listed.
set(controls_tree_refuses_paint input exchange)
set(controls_tree_refuses_header input)

# The folder of src/controls a path (relative to src/controls) lies in; empty
# for a file directly in src/controls.
function(controls_folder path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The subfolder inside a folder of src/controls (path relative to src/controls,
# e.g. tree/paint/tree_paint.cpp gives "paint"); empty for a file at the
# folder's top.
function(controls_subfolder path out)
  if(path MATCHES "^[^/]+/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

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
    if(to STREQUAL target OR NOT DEFINED rank_${to})
      continue()  # a file of the same folder, or outside the layers
    endif()
    if(to STREQUAL "controls" AND from STREQUAL "controls")
      string(REGEX REPLACE "^controls/" "" from_path "${rel}")
      string(REGEX REPLACE "^controls/" "" to_path "${target}")
      controls_folder("${from_path}" from_folder)
      controls_folder("${to_path}" to_folder)
      if(NOT DEFINED controls_rank_${from_folder} OR NOT DEFINED controls_rank_${to_folder})
        string(APPEND faults "  src/${rel}: #include \"${target}\" (a folder of controls without a rank)\n")
      elseif(NOT from_folder STREQUAL to_folder
             AND NOT controls_rank_${to_folder} LESS controls_rank_${from_folder})
        string(APPEND faults
          "  src/${rel}: #include \"${target}\" (controls/${from_folder} may not use controls/${to_folder})\n")
      elseif(from_folder STREQUAL to_folder)
        controls_subfolder("${from_path}" from_sub)
        controls_subfolder("${to_path}" to_sub)
        if(from_sub AND to_sub AND NOT from_sub STREQUAL to_sub)
          set(up FALSE)
          if(DEFINED controls_${from_folder}_rank_${from_sub} AND DEFINED controls_${from_folder}_rank_${to_sub})
            if(NOT controls_${from_folder}_rank_${to_sub} LESS controls_${from_folder}_rank_${from_sub})
              set(up TRUE)
            endif()
          endif()
          if(to_sub IN_LIST controls_${from_folder}_refuses_${from_sub})
            set(up TRUE)
          endif()
          if(up)
            string(APPEND faults
              "  src/${rel}: #include \"${target}\" (controls/${from_folder}/${from_sub} may not use controls/${from_folder}/${to_sub})\n")
          endif()
        endif()
      endif()
      continue()
    endif()
    if(to STREQUAL from)
      continue()  # a file of the same layer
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
