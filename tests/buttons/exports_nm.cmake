# The shared object's dynamic symbol table holds exactly the fourteen exports.
#   cmake -DNM=<nm> -DLIBRARY=<libkrovetal.so> -P exports_nm.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  list(APPEND found ${symbol})
endforeach()
list(SORT found)
set(expected QZADDCHILD QZBROWSEBUTTONS QZBUTTONINITVARIABELS QZBUTTONMANAGEMESSAGE
  QZBUTTONMULTIPLEWINDOW QZDELETECHILD QZDELETEPAR QZFINDCHILD QZINITCHILD QZINITPAR QZNEWCHILD
  QZNEWPAR QZSETCHILDENABLEDISABLE WEP)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "defined dynamic symbols:\n  ${found}\nexpected:\n  ${expected}")
endif()
message(STATUS "exactly the fourteen exports")
