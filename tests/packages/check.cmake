# The Debian packages as a distribution and a host's build meet them: cpack
# builds them from the build tree, lintian finds no error in them, and each is
# unpacked with dpkg-deb -x into a scratch root.  A host is built against the
# full root through pkg-config and run; the demo runs from it through its own
# RUNPATH; the drivers are found in their private folder; and a host loads
# KROVETAL.DLL from a root of the runtime packages alone, without the
# development links.
# -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch> -DSOURCE_DIR=<this folder>
# -DHOSTS_DIR=<tests/external> -DDRIVERS=<name,name...>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/debs)
file(GLOB debs ${WORK_DIR}/debs/*.deb)
set(packages "")
foreach(deb IN LISTS debs)
  execute_process(COMMAND dpkg-deb --field ${deb} Package OUTPUT_VARIABLE name
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(deb_${name} ${deb})
  list(APPEND packages ${name})
endforeach()
set(wanted libwinsys0 libwinsys-png0 libkrovetal0 libholmvera0 libwinsys-dev winsys-win16 winsys-demo)
string(REPLACE "," ";" drivers "${DRIVERS}")
foreach(driver IN LISTS drivers)
  list(APPEND wanted winsys-driver-${driver})
endforeach()
foreach(name IN LISTS wanted)
  if(NOT name IN_LIST packages)
    message(FATAL_ERROR "no package ${name} among: ${packages}")
  endif()
endforeach()

# Errors fail; warnings are printed for reading.
execute_process(COMMAND lintian --fail-on error ${debs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian reports errors (status ${rc})")
endif()

foreach(name IN LISTS packages)
  run(dpkg-deb -x ${deb_${name}} ${WORK_DIR}/root)
endforeach()
foreach(name libwinsys0 libwinsys-png0 libkrovetal0)
  run(dpkg-deb -x ${deb_${name}} ${WORK_DIR}/runtime)
endforeach()
file(GLOB_RECURSE dev_links ${WORK_DIR}/runtime/*.so)
if(dev_links)
  message(FATAL_ERROR "runtime packages ship development links: ${dev_links}")
endif()

# A host built through pkg-config against the unpacked root.
file(GLOB_RECURSE pcdir LIST_DIRECTORIES true ${WORK_DIR}/root/*/pkgconfig)
list(FILTER pcdir INCLUDE REGEX "pkgconfig$")
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
set(ENV{PKG_CONFIG_LIBDIR} "${pcdir}")
run(pkg-config --cflags --libs winsys-png krovetal holmvera)
string(STRIP "${out}" flags)
run(pkg-config --variable=libdir winsys)
string(STRIP "${out}" libdir)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(cc ${HOSTS_DIR}/button_set.c -o ${WORK_DIR}/button_set ${flags})
run(cc ${SOURCE_DIR}/drivers.c -o ${WORK_DIR}/drivers ${flags})
set(ENV{WINSYS_DRIVER} headless)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/button_set)

# The drivers from their private folder; an unknown name for contrast.
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} SDL_VIDEODRIVER=x11 ${WORK_DIR}/drivers
  ${drivers} nosuch)
foreach(driver IN LISTS drivers)
  if(NOT out MATCHES "\n?${driver}: display driver \"${driver}\"")
    message(FATAL_ERROR "the ${driver} driver was not found in the package's private folder:\n${out}")
  endif()
endforeach()
if(NOT out MATCHES "nosuch: unknown display driver")
  message(FATAL_ERROR "an unknown driver was not refused as unknown:\n${out}")
endif()

# The demo, through its own RUNPATH: the scripted session, which loads both libraries.
file(GLOB_RECURSE demo ${WORK_DIR}/root/*/bin/demo_host)
run(${demo} --version)
run(${demo} --out ${WORK_DIR}/shots)
file(GLOB shots ${WORK_DIR}/shots/*.png)
if(NOT shots)
  message(FATAL_ERROR "the packaged demo wrote no screenshot")
endif()

# KROVETAL.DLL from the runtime packages alone.
file(GLOB_RECURSE runtime_libwinsys ${WORK_DIR}/runtime/libwinsys.so.*)
list(GET runtime_libwinsys 0 first)
get_filename_component(runtime_libdir ${first} DIRECTORY)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${runtime_libdir} ${WORK_DIR}/button_set)
