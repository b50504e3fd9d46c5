# Compiles each old-style source of this folder with GCC and with clang, as a
# user's Win16 build would (warnings allowed), and the C++ one as C++.
# -DSOURCE_DIR=<this folder> -DWORK_DIR=<scratch> "-DFLAGS=<the package's cflags>"
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(failed "")
function(compile)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
endfunction()
file(GLOB c_sources ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.C)
foreach(cc gcc clang)
  foreach(src ${c_sources})
    get_filename_component(name ${src} NAME)
    compile(${cc} -std=gnu89 -x c ${flags} -c ${src} -o ${WORK_DIR}/${cc}-${name}.o)
  endforeach()
endforeach()
foreach(cxx g++ clang++)
  compile(${cxx} -std=c++17 ${flags} -c ${SOURCE_DIR}/mixed.cpp -o ${WORK_DIR}/${cxx}-mixed.o)
endforeach()
# Newer compilers make these two errors (GCC 14 by default); <windows.h> keeps
# them warnings for the program, whatever its build's flags ask.
foreach(src ${c_sources})
  get_filename_component(name ${src} NAME)
  compile(gcc -std=gnu89 -x c -Werror=incompatible-pointer-types -Werror=int-conversion ${flags}
    -c ${src} -o ${WORK_DIR}/strict-${name}.o)
endforeach()
