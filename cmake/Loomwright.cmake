# Shared helpers for the Loomwright build.

set(LW_WARNINGS -Wall -Wextra -Wno-unused-parameter)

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
