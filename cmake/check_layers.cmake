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
# (clipboard, drag and drop, streams, export). The grid's files, one level
# further down: the containers every office format stands on lie below the
# format families, which include none of each other (but .xls uses the .xlsx
# sheet model), and the grid's members that load and save lie above them all.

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
# Subfolders of controls/grid/files: the containers (zip, packed parts, XML
# pull reader, part weighing, compound file, load limits) lie below the format
# families, and the grid's members that load and save lie above them all.
set(controls_grid_files_rank_containers 0)
set(controls_grid_files_rank_formats 1)
set(controls_grid_files_rank_members 2)
# The format families stand apart, except that the .xls reader and writer
# fill and take the .xlsx family's sheet and workbook model.
set(controls_grid_files_formats_apart TRUE)
set(controls_grid_files_formats_uses_xls xlsx)

# The folder of src/controls a path (relative to src/controls) lies in; empty
# for a file directly in src/controls.
function(controls_folder path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Whether an include from one file of a folder of src/controls to another of
# the same folder breaks the ranks of their subfolders (paths relative to
# src/controls). The walk goes down the folders both paths share; where they
# part, their two subfolders of the shared folder P (P with "_" for "/", e.g.
# controls_grid_files) are judged by what P's variables say:
#   P_rank_<sub>      a lower rank is used by a higher one; the same rank
#                     sideways, or a higher one, is refused
#   P_refuses_<sub>   the subfolders <sub> must not include
#   P_apart           the subfolders include none of each other, except
#   P_uses_<sub>      the ones listed for <sub>
# A file at the top of the shared folder has no rank. Sets out to the fault's
# wording, or to empty.
function(controls_nested_fault from_path to_path out)
  set(${out} "" PARENT_SCOPE)
  string(REPLACE "/" ";" from_parts "${from_path}")
  string(REPLACE "/" ";" to_parts "${to_path}")
  list(POP_BACK from_parts)
  list(POP_BACK to_parts)
  list(LENGTH from_parts from_depth)
  list(LENGTH to_parts to_depth)
  set(shared "controls")
  set(shared_path "controls")
  set(depth 0)
  while(depth LESS from_depth AND depth LESS to_depth)
    list(GET from_parts ${depth} from_dir)
    list(GET to_parts ${depth} to_dir)
    if(NOT from_dir STREQUAL to_dir)
      set(up FALSE)
      if(DEFINED ${shared}_rank_${from_dir} AND DEFINED ${shared}_rank_${to_dir})
        if(NOT ${shared}_rank_${to_dir} LESS ${shared}_rank_${from_dir})
          set(up TRUE)
        endif()
      endif()
      if(to_dir IN_LIST ${shared}_refuses_${from_dir})
        set(up TRUE)
      endif()
      if(${shared}_apart AND NOT to_dir IN_LIST ${shared}_uses_${from_dir})
        set(up TRUE)
      endif()
      if(up)
        set(${out} "${shared_path}/${from_dir} may not use ${shared_path}/${to_dir}" PARENT_SCOPE)
      endif()
      return()
    endif()
    string(APPEND shared "_${from_dir}")
    string(APPEND shared_path "/${from_dir}")
    math(EXPR depth "${depth} + 1")
  endwhile()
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
        controls_nested_fault("${from_path}" "${to_path}" fault)
        if(fault)
          string(APPEND faults "  src/${rel}: #include \"${target}\" (${fault})\n")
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
