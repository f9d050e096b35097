# Run by cpack once the package's files are laid out (CPACK_PRE_BUILD_SCRIPTS): the package
# depends on the libraries its programs link, as dpkg-shlibdeps finds them. CPack's own
# look-up (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) stays off: it takes the print module below
# usr/lib for a shared library of the system and adds ldconfig to the maintainer scripts.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(_elf)
foreach(_file IN LISTS _files)
  if(NOT IS_SYMLINK "${_file}")
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(_magic STREQUAL "7f454c46")
      list(APPEND _elf "${_file}")
    endif()
  endif()
endforeach()
if(NOT _elf)
  message(FATAL_ERROR "shlibdeps: no program in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
# dpkg-shlibdeps runs in a source package's folder: one with an (empty) debian/control.
set(_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${_work}")
file(WRITE "${_work}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${_elf}
  WORKING_DIRECTORY "${_work}" OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "shlibdeps: dpkg-shlibdeps failed (${_rc}): ${_err}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
message(STATUS "shlibdeps: Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
