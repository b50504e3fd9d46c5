# Debian packages, one per install component: cpack -G DEB in the build tree
# (tests/packages/check.cmake builds, checks and installs them).  The runtime
# packages are named after their SONAMEs; the drivers sit in the private folder
# libwinsys looks in.
set(CPACK_PACKAGE_NAME winsys)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "winsys developers <winsys@example.org>")
set(CPACK_PACKAGE_VENDOR "winsys developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The system's libraries come from dpkg-shlibdeps; ours are declared below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)

set(major ${PROJECT_VERSION_MAJOR})
set(exact "(= ${PROJECT_VERSION})")
set(ws_packages "")
# ws_package(<component> <package> <section> <summary> <description>
#            [SHARED] [DEPENDS d...] [RECOMMENDS r...])
function(ws_package component package section summary description)
  cmake_parse_arguments(PARSE_ARGV 5 arg "SHARED" "" "DEPENDS;RECOMMENDS")
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${C}_PACKAGE_SECTION ${section} PARENT_SCOPE)
  set(CPACK_COMPONENT_${C}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  if(arg_SHARED)
    set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/triggers PARENT_SCOPE)
  endif()
  if(arg_DEPENDS)
    list(JOIN arg_DEPENDS ", " depends)
    set(CPACK_DEBIAN_${C}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  endif()
  if(arg_RECOMMENDS)
    list(JOIN arg_RECOMMENDS ", " recommends)
    set(CPACK_DEBIAN_${C}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  endif()
  # Every package carries its copyright and changelog, as Debian's policy asks.
  install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  set(ws_packages ${ws_packages} ${component} PARENT_SCOPE)
endfunction()

# The copyright file: ours and the notices of the fonts compiled in.
file(READ ${CMAKE_CURRENT_LIST_DIR}/debian/copyright copyright)
file(GLOB notices ${PROJECT_SOURCE_DIR}/winsys/src/*.NOTICE)
foreach(notice IN LISTS notices)
  file(READ ${notice} text)
  string(APPEND copyright "\n${text}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright "${copyright}")
# The changelog, compressed as policy wants it; dated from the last commit
# rather than the clock, so that a rebuild gives the same packages.
execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%aD
  OUTPUT_VARIABLE WINSYS_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT WINSYS_CHANGELOG_DATE)
  set(WINSYS_CHANGELOG_DATE "Thu, 01 Jan 2026 00:00:00 +0000")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/debian/changelog
  OUTPUT_FILE ${CMAKE_BINARY_DIR}/debian/changelog.gz)
# Shared libraries tell dpkg to run ldconfig once per run of dpkg.
file(WRITE ${CMAKE_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")

set(runtime "libwinsys${major} ${exact}")
ws_package(libwinsys libwinsys${major} libs "window system for hosts written in the old 16-bit style"
  "libwinsys is the window system: windows, messages, painting, input, timers,\nhooks and modules, on a headless desktop or a display driver." SHARED)
ws_package(libwinsys_png libwinsys-png${major} libs "PNG screenshots of the winsys desktop"
  "libwinsys_png writes the winsys desktop and its bitmaps as PNG files."
  SHARED DEPENDS ${runtime})
ws_package(libkrovetal libkrovetal${major} libs "bitmap buttons for winsys hosts (KROVETAL)"
  "KROVETAL draws bars of bitmap buttons and reports their clicks to a host\nwindow; hosts load it as KROVETAL.DLL."
  SHARED DEPENDS ${runtime})
ws_package(libholmvera libholmvera${major} libs "system-wide pointer hook for winsys hosts (HOLMVERA)"
  "HOLMVERA watches the pointer over every window of the desktop and reports\nits moves to a host; hosts load it as HOLMVERA.DLL."
  SHARED DEPENDS ${runtime})
ws_package(dev libwinsys-dev libdevel "development files of winsys, KROVETAL and HOLMVERA"
  "The headers, the development links, the pkg-config files (winsys,\nwinsys-png, krovetal, holmvera) and the CMake package (find_package(winsys))."
  DEPENDS ${runtime} "libwinsys-png${major} ${exact}" "libkrovetal${major} ${exact}"
    "libholmvera${major} ${exact}")
ws_package(win16 winsys-win16 devel "build programs written for the old 16-bit system on winsys"
  "<windows.h>, the WinMain entry and the pkg-config file winsys-win16:\na C program builds with the flags pkg-config gives."
  DEPENDS "libwinsys-dev ${exact}")
if(TARGET winsys_driver_sdl)
  ws_package(winsys_driver_sdl winsys-driver-sdl libs "SDL display driver of winsys"
    "Shows the winsys desktop in a window of its own (WINSYS_DRIVER=sdl)."
    DEPENDS ${runtime})
endif()
if(TARGET winsys_driver_x11)
  ws_package(winsys_driver_x11 winsys-driver-x11 libs "X11 display driver of winsys"
    "Runs winsys hosts on the real X desktop (WINSYS_DRIVER=x11)."
    DEPENDS ${runtime})
endif()
if(TARGET demo_host)
  set(drivers "")
  foreach(driver sdl x11)
    if(TARGET winsys_driver_${driver})
      list(APPEND drivers winsys-driver-${driver})
    endif()
  endforeach()
  ws_package(demo winsys-demo x11 "example host of winsys, KROVETAL and HOLMVERA"
    "demo_host runs the bar of buttons and the pointer odometer: scripted,\nreplaying a recording, interactive on the sdl driver or on the X desktop."
    DEPENDS ${runtime} "libwinsys-png${major} ${exact}" "libkrovetal${major} ${exact}"
      "libholmvera${major} ${exact}"
    RECOMMENDS ${drivers})
endif()
set(CPACK_COMPONENTS_ALL ${ws_packages})
set(CPACK_GENERATOR DEB)
include(CPack)
