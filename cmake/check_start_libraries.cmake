# Fails when a program needs, at start, a library that it only opens on first
# use or does not use at all: every such library is mapped and relocated by
# the dynamic loader before main() runs, and costs start-up time.
#   cmake -DREADELF=<readelf> -DPROGRAMS=<program;...> -P check_start_libraries.cmake
#
#   libQt6Network  the one HTTP client (the version query) speaks through the
#                  system's sockets (and the module pulls in nine libraries of its own)
#   libcrypto      opened on the first encrypted wireless telegram
#   libzip         opened on the first workbook or document

cmake_minimum_required(VERSION 3.25)

if(NOT READELF OR NOT PROGRAMS)
  message(FATAL_ERROR "check_start_libraries: pass -DREADELF=<readelf> -DPROGRAMS=<programs>")
endif()

set(lw_refused libQt6Network libcrypto libzip)
set(lw_found)
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${READELF} -d "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "check_start_libraries: cannot read ${program}: ${err}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n[]*\\[[^]\n]+\\]" needed "${dynamic}")
  foreach(entry ${needed})
    string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" lib "${entry}")
    foreach(refused ${lw_refused})
      if(lib MATCHES "^${refused}\\.so")
        list(APPEND lw_found "${program} needs ${lib}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(lw_found)
  list(JOIN lw_found "\n  " lw_text)
  message(FATAL_ERROR "Libraries loaded at every start that the program does not need there:\n  ${lw_text}\n"
    "They cost start-up time before main() runs: libzip and libcrypto are opened on first use "
    "(platform/rtl/lazy_library.h), the HTTP client needs no Qt network module. "
    "Link them only to tests that use them themselves.")
endif()
message(STATUS "No start-up library beyond the needed ones in: ${PROGRAMS}")
