# Shared helpers for the Loomwright build.

# The warnings of the project's own code (its libraries, program, tests, test
# support, benchmarks and fuzz targets). LOOMWRIGHT_WERROR turns them into
# errors there and nowhere else: Qt, GoogleTest and the other libraries are
# included as system headers and compiled by nobody here.
set(LW_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(LOOMWRIGHT_WERROR)
  list(APPEND LW_WARNINGS -Werror)
endif()

# lw_add_library(<name> <folder> [exclude-regex] DEPS <targets...>)
# Builds one static library from every .cpp below <folder> (minus those matching
# the optional exclude regex). A folder without sources yields an interface
# library so that the dependency graph is stable while subsystems are filled in.
function(lw_add_library name folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${LW_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# lw_moc_only_if_needed(<target> <sources and headers...>)
# Turns the target's moc step off when none of the given files declares a Qt
# meta-object: the step otherwise scans every source at each build and
# compiles an empty file, once per program.
function(lw_moc_only_if_needed target)
  foreach(f ${ARGN})
    file(STRINGS ${f} lw_meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"")
    if(lw_meta)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
