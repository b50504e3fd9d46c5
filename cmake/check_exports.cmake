# The dynamic symbol table of a library or driver, as hosts and the loader see
# it: exactly its exports defined, its SONAME (none for a driver, -DSONAME=),
# the versioned names of the libraries it needs (a runtime package has no
# unversioned link), and, with -DPLATFORM_ONLY=ON (the libraries hosts load),
# no symbol of the simulation control (wsim_*) imported, since such a library
# may call nothing but the platform's API.
#   cmake -DNM=<nm> -DOBJDUMP=<objdump> -DLIBRARY=<lib.so> -DSONAME=<soname>
#         -DEXPORTS=<name,name,...> [-DPLATFORM_ONLY=ON] -P check_exports.cmake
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
if(PLATFORM_ONLY AND imported)
  string(APPEND failures "imports of the simulation control: ${imported}\n")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
string(REGEX MATCH "SONAME +([^\n ]+)" match "${headers}")
if(NOT rc EQUAL 0 OR NOT "${CMAKE_MATCH_1}" STREQUAL "${SONAME}")
  string(APPEND failures "SONAME '${CMAKE_MATCH_1}', expected '${SONAME}'\n")
endif()
string(REGEX MATCHALL "NEEDED +[^\n ]+" needed "${headers}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "NEEDED +([^ ]+\\.so)$")
    string(APPEND failures "needs ${CMAKE_MATCH_1}, a development link, not a versioned SONAME\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${LIBRARY}:\n${failures}")
endif()
list(LENGTH expected count)
if(NOT SONAME)
  set(SONAME "none")
endif()
message(STATUS "${LIBRARY}: exactly its ${count} exports, SONAME ${SONAME}, versioned needs")
