# Checks that the engine program holds none of the code of the learning and self-play libraries
# (run as a test: cmake -DNM=<nm> -DENGINE=<program> -DLIBRARIES=<a;b> -P check_engine_symbols.cmake).
# Every function or variable one of the libraries defines for others to use must be absent from
# the engine: the engine links the core library alone. Inline functions and templates (weak
# symbols) are left out, as the core's headers give them to every library alike.

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED NM OR NOT DEFINED ENGINE OR NOT DEFINED LIBRARIES)
  message(FATAL_ERROR "check_engine_symbols.cmake needs -DNM=<nm> -DENGINE=<program> -DLIBRARIES=<libraries>")
endif()

# The names of the strong symbols (code, data, read-only data, zeroed data) a file defines.
function(defined_symbols file out)
  execute_process(COMMAND ${NM} --defined-only --extern-only --portability ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${file}: ${errors}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) [TDRB] ")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

defined_symbols(${ENGINE} engine_names)
set(found)
set(library_count 0)
foreach(library IN LISTS LIBRARIES)
  defined_symbols(${library} library_names)
  list(LENGTH library_names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${library} defines no symbol: the check would prove nothing")
  endif()
  math(EXPR library_count "${library_count} + ${count}")
  foreach(name IN LISTS library_names)
    if(name IN_LIST engine_names)
      list(APPEND found ${name})
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "the engine ${ENGINE} holds code of the learning or self-play libraries:\n  ${shown}")
endif()
message(STATUS "the engine holds none of the ${library_count} symbols of ${LIBRARIES}")
