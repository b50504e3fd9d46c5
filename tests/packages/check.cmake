# The Debian packages as a distribution and a host's build meet them, in three
# steps over one scratch folder:
#   build    cpack builds them from the build tree, lintian finds no error in
#            them, and each is unpacked with dpkg-deb -x into a scratch root
#            (the runtime libraries also into a root of their own);
#   host     a host is built against the full root through pkg-config and run,
#            the drivers are found in their private folder, and the demo runs
#            from the root through its own RUNPATH;
#   runtime  a host loads KROVETAL.DLL from the root of the runtime packages
#            alone, which has no development link.
# -DSTEP=<build|host|runtime> -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch>
# -DSOURCE_DIR=<this folder> -DHOSTS_DIR=<tests/external> -DDRIVERS=<name,name...>
cmake_minimum_required(VERSION 3.25)
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# A host built through pkg-config against the unpacked root.
function(build_host source executable)
  file(GLOB_RECURSE pcdir LIST_DIRECTORIES true ${WORK_DIR}/root/*/pkgconfig)
  list(FILTER pcdir INCLUDE REGEX "pkgconfig$")
  set(ENV{PKG_CONFIG_PATH} "${pcdir}")
  set(ENV{PKG_CONFIG_LIBDIR} "${pcdir}")
  run(pkg-config --cflags --libs winsys-png krovetal holmvera)
  string(STRIP "${out}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(cc ${source} -o ${executable} ${flags})
endfunction()
set(ENV{WINSYS_DRIVER} headless)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
string(REPLACE "," ";" drivers "${DRIVERS}")

if(STEP STREQUAL "build")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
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

elseif(STEP STREQUAL "host")
  build_host(${HOSTS_DIR}/button_set.c ${WORK_DIR}/button_set)
  build_host(${SOURCE_DIR}/drivers.c ${WORK_DIR}/drivers)
  run(pkg-config --variable=libdir winsys)
  string(STRIP "${out}" libdir)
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


elseif(STEP STREQUAL "runtime")
  file(GLOB_RECURSE dev_links ${WORK_DIR}/runtime/*.so)
  if(dev_links)
    message(FATAL_ERROR "runtime packages ship development links: ${dev_links}")
  endif()
  build_host(${HOSTS_DIR}/button_set.c ${WORK_DIR}/button_set_runtime)
  file(GLOB_RECURSE runtime_libwinsys ${WORK_DIR}/runtime/libwinsys.so.*)
  list(GET runtime_libwinsys 0 first)
  get_filename_component(runtime_libdir ${first} DIRECTORY)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${runtime_libdir} ${WORK_DIR}/button_set_runtime)

else()
  message(FATAL_ERROR "STEP=${STEP}: build, host or runtime")
endif()
