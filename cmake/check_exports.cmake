# The dynamic symbol table of a library that hosts load, as hosts and the
# loader see it: exactly its exports defined, its SONAME, and no symbol of the
# simulation control (wsim_*) imported, since the library may call nothing but
# the platform's API.
#   cmake -DNM=<nm> -DOBJDUMP=<objdump> -DLIBRARY=<lib.so> -DSONAME=<soname>
#         -DEXPORTS=<name,name,...> -P check_exports.cmake
function(symbols out)
  execute_process(COMMAND ${NM} -D ${ARGN} ${LIBRARY} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${ARGN} failed on ${LIBRARY}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" symbol "${line}")
    string(REGEX REPLACE "@.*" "" symbol "${symbol}")
    list(APPEND found ${symbol})
  endforeach()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
string(REPLACE "," ";" expected "${EXPORTS}")
list(SORT expected)
symbols(defined --defined-only)
if(NOT defined STREQUAL expected)
  string(APPEND failures "defined dynamic symbols:\n  ${defined}\nexpected:\n  ${expected}\n")
endif()

symbols(imported --undefined-only)
list(FILTER imported INCLUDE REGEX "^wsim_")
if(imported)
  string(APPEND failures "imports of the simulation control: ${imported}\n")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
string(REGEX MATCH "SONAME +([^\n ]+)" match "${headers}")
if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL SONAME)
  string(APPEND failures "SONAME '${CMAKE_MATCH_1}', expected '${SONAME}'\n")
endif()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
list(LENGTH expected count)
message(STATUS "${LIBRARY}: exactly its ${count} exports, SONAME ${SONAME}, nothing of wsim_ imported")
